// Requests through a real proxy that wants a password.
#include "tests/http/live/live_servers.h"
#include "tests/http/live/wrappers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace Zelto::Testing {

namespace {

using testing::HasSubstr;
using Utilities::CurlWrapper;

CurlWrapper ProxiedWrapper(unsigned int port, const std::wstring& user, const std::wstring& password) {
  return CurlWrapper(kSystemLibraries, L"127.0.0.1", port, user, password, L"", L"", false, 60, 60);
}

}  // namespace

TEST(Proxy, LetsInWithTheRightPasswordOnly) {
  LiveServers& servers = LiveServers::Get();
  CurlWrapper right = ProxiedWrapper(servers.ProxyPort(), L"agent", L"pa5sword");
  EXPECT_EQ(Get(right, servers.Http(L"/via")), kAccepted);
  EXPECT_THAT(right.GetHttpResponse(), HasSubstr(L"tinyproxy"));
  right.AddCertificate(servers.Pem("root"));
  right.SetCommandBody(L"through the tunnel");
  EXPECT_EQ(Post(right, servers.Https(L"/echo")), kAccepted);
  EXPECT_EQ(right.GetHttpResponse(), L"through the tunnel");
  EXPECT_THAT(servers.ProxyLog(), HasSubstr("CONNECT localhost"));
  right.ClearCertificates();
  right.AddCertificate(servers.Pem("stranger"));
  EXPECT_EQ(Get(right, servers.Https(L"/uri")), kPeerNotVerified);

  for (const auto& [user, status] : {std::pair(L"agent", "401"), std::pair(L"", "407")}) {  // as this proxy says it
    CurlWrapper wrong = ProxiedWrapper(servers.ProxyPort(), user, L"guess");
    EXPECT_EQ(Get(wrong, servers.Http(L"/via")), status);
    EXPECT_EQ(Get(wrong, servers.Https(L"/uri")), kReceiveError);
  }
  CurlWrapper dead = ProxiedWrapper(FreePort(), L"", L"");
  EXPECT_EQ(Get(dead, servers.Http(L"/via")), kCouldNotConnect);
}

TEST(Proxy, ComesFromTheEnvironmentOnlyWhenAskedFor) {
  LiveServers& servers = LiveServers::Get();
  ::setenv("http_proxy", ("http://agent:pa5sword@127.0.0.1:" + std::to_string(servers.ProxyPort())).c_str(), 1);
  for (const bool asked : {false, true}) {
    CurlWrapper wrapper(kSystemLibraries, asked, L"", L"", false, 60, 60);
    EXPECT_EQ(Get(wrapper, servers.Http(L"/via")), kAccepted);
    EXPECT_EQ(wrapper.GetHttpResponse().find(L"tinyproxy") != std::wstring::npos, asked);
  }
  ::unsetenv("http_proxy");
}

}  // namespace Zelto::Testing
