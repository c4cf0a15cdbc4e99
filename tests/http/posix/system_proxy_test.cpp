// The environment's proxy, as a session takes it. The program's threads are not there yet when these run.
#include "tests/http/library_folder.h"

#include <algorithm>
#include <cstdlib>

using namespace Zelto::Testing;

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

  std::string Calls(Session& session, const std::wstring& url) {
    std::string proxy;
    for (const std::string& note : NotesOfGet(session, url)) {
      proxy += note.starts_with("PROXY") ? note + " " : "";
    }
    return proxy;
  }
};

TEST_F(EnvironmentProxy, IsTakenWithItsExceptionsWhenAskedForAndNeverOtherwise) {
  ::setenv("http_proxy", "http://us%40er:pass@plain:3128", 1);
  ::setenv("HTTP_PROXY", "http://strangers:1", 1);
  ::setenv("ALL_PROXY", "[::1]", 1);
  ::setenv("NO_PROXY", "direct.example", 1);
  Session session(Directory(), true, L"", L"", false, 0, 0);
  Session other(Directory(), false, L"", L"", false, 0, 0);
  Clear();  // read once
  const std::string none = "PROXY '' PROXYUSERPWD null ";
  EXPECT_EQ(Calls(session, L"http://h/"),
            "PROXY 'plain' PROXYPORT 3128 PROXYAUTH -17 PROXYUSERPWD 'us@er:pass' PROXYUSERPWD null ");
  EXPECT_EQ(Calls(session, L"http://www.direct.example/"), none);
  EXPECT_EQ(Calls(session, L"https://h/"), "PROXY '[::1]' PROXYPORT 80 PROXYUSERPWD null PROXYUSERPWD null ");
  EXPECT_EQ(Calls(other, L"http://h/"), none);
}

TEST_F(EnvironmentProxy, ThatCannotBeReadFailsTheConstructorWhichLetsEverythingGo) {
  ::setenv("https_proxy", "gopher://user:secret@h", 1);
  EXPECT_EQ(Catch([&] { Session(Directory(), true, L"", L"", false, 0, 0); }), (Thrown{"Invalid system proxy", 13}));
  const auto notes = TakeNotes();
  EXPECT_EQ(std::count(notes.begin(), notes.end(), "curl_easy_cleanup"), 1);
  EXPECT_EQ(notes.back(), "unload curl");
}

}  // namespace
