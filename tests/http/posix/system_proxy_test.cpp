// The environment's proxy, as a session takes it. The program's threads are not there yet when these run.
#include "tests/http/library_folder.h"

#include <cstdlib>

using namespace Zelto::Testing;
using testing::EndsWith;
using testing::HasSubstr;

namespace {

class EnvironmentProxy : public StandInSession {
 protected:
  EnvironmentProxy() { Clear(); }
  ~EnvironmentProxy() override { Clear(); }

  static void Clear() {
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
      ::unsetenv(name);
    }
  }
};

TEST_F(EnvironmentProxy, IsTakenWithItsExceptionsWhenAskedForAndNeverOtherwise) {
  ::setenv("http_proxy", "http://us%40er:pass@plain:3128", 1);
  ::setenv("HTTP_PROXY", "http://strangers:1", 1);
  ::setenv("ALL_PROXY", "[::1]", 1);
  ::setenv("NO_PROXY", "direct.example", 1);
  Session session(Directory(), true);
  Session other(Directory(), false);
  Clear();  // read once
  const std::string none = "NOPROXY ''; PROXY ''; curl_slist_append";
  EXPECT_THAT(CallsOfGet(session, L"http://h/"),
              HasSubstr("PROXY 'plain'; PROXYPORT 3128; PROXYAUTH -17; PROXYUSERPWD 'us@er:pass'; curl_slist_append"));
  EXPECT_THAT(CallsOfGet(session, L"http://www.direct.example/"), HasSubstr(none));
  EXPECT_THAT(CallsOfGet(session, L"https://h/"), HasSubstr("PROXY '[::1]'; PROXYPORT 80; PROXYUSERPWD null; curl_"));
  EXPECT_THAT(CallsOfGet(other, L"http://h/"), HasSubstr(none));
}

TEST_F(EnvironmentProxy, ThatCannotBeReadFailsTheConstructorWhichLetsEverythingGo) {
  ::setenv("https_proxy", "gopher://user:secret@h", 1);
  EXPECT_EQ(Catch([&] { Session(Directory(), true); }), (Thrown{"Invalid system proxy", 13}));
  EXPECT_THAT(TakeCalls(), AllOf(HasSubstr("curl_easy_cleanup; "), EndsWith("unload curl; ")));
}

}  // namespace
