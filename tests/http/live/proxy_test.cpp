// Requests through a real proxy that wants a password.
#include "tests/http/live/live_servers.h"
#include "tests/http/live/scoped_variable.h"
#include "tests/http/live/wrappers.h"

#include <gtest/gtest.h>

namespace Zelto::Testing {

namespace {

using Utilities::CurlWrapper;

CurlWrapper ProxiedWrapper(unsigned int port, const std::wstring& user, const std::wstring& password) {
  return CurlWrapper(SystemLibraries(), L"127.0.0.1", port, user, password, kUserAgent, L"", false, 60, 60);
}

bool WentThroughTheProxy(CurlWrapper& wrapper) {
  return wrapper.GetHttpResponse().find(L"tinyproxy") != std::wstring::npos;
}

}  // namespace

TEST(Proxy, LetsInWithTheRightPasswordOnly) {
  LiveServers& servers = LiveServers::Get();
  CurlWrapper right = ProxiedWrapper(servers.ProxyPort(), L"agent", L"pa5sword");
  EXPECT_EQ(Get(right, servers.Http(L"/via")), Answered(200));
  EXPECT_TRUE(WentThroughTheProxy(right));
  right.AddCertificate(servers.Pem("root"));
  right.SetCommandBody(L"through the tunnel");
  EXPECT_EQ(Post(right, servers.Https(L"/echo")), Answered(200));
  EXPECT_EQ(right.GetHttpResponse(), L"through the tunnel");
  EXPECT_NE(servers.ProxyLog().find("CONNECT localhost"), std::string::npos);
  right.ClearCertificates();
  right.AddCertificate(servers.Pem("stranger"));
  EXPECT_EQ(Get(right, servers.Https(L"/uri")), Failed(kPeerNotVerified));

  for (const auto& [user, status] : {std::pair(L"agent", 401U), std::pair(L"", 407U)}) {  // as this proxy says it
    CurlWrapper wrong = ProxiedWrapper(servers.ProxyPort(), user, L"guess");
    EXPECT_EQ(Get(wrong, servers.Http(L"/via")), Answered(status));
    EXPECT_EQ(Get(wrong, servers.Https(L"/uri")), Failed(kReceiveError));
  }
  const unsigned int refused = LoopbackServer([](Connection&) {}).Port();
  CurlWrapper dead = ProxiedWrapper(refused, L"", L"");
  EXPECT_EQ(Get(dead, servers.Http(L"/via")), Failed(kCouldNotConnect));
}

TEST(Proxy, ComesFromTheEnvironmentWithItsExceptions) {
  LiveServers& servers = LiveServers::Get();
  const std::string proxy = "http://agent:pa5sword@127.0.0.1:" + std::to_string(servers.ProxyPort());
  const ScopedVariable variable("http_proxy", proxy);
  CurlWrapper through = NewWrapper({.system_proxy = true});
  EXPECT_EQ(Get(through, servers.Http(L"/via")), Answered(200));
  EXPECT_TRUE(WentThroughTheProxy(through));
  CurlWrapper direct = NewWrapper();  // the system's proxy was not asked for
  EXPECT_EQ(Get(direct, servers.Http(L"/via")), Answered(200));
  EXPECT_FALSE(WentThroughTheProxy(direct));
  const ScopedVariable list("no_proxy", "127.0.0.1");
  CurlWrapper excepted = NewWrapper({.system_proxy = true});
  EXPECT_EQ(Get(excepted, servers.Http(L"/via")), Answered(200));
  EXPECT_FALSE(WentThroughTheProxy(excepted));
}

}  // namespace Zelto::Testing
