/*
 * Pins down which addresses parse_url accepts and how it splits them, and how url_encode and
 * url_decode treat reserved, non-ASCII and malformed text.
 */
#include "core/net/url.hpp"

#include <gtest/gtest.h>

namespace glimmet::net {
namespace {

TEST(ParseUrl, SplitsAddressesAClientConnectsTo) {
  struct Case {
    const char* text;
    const char* scheme;
    const char* host;
    const char* port;
    const char* target;
    const char* host_header;
  };
  // Scheme and host come out in lower case while the path keeps its case, and the fragment is
  // dropped. A missing port becomes 443 for https and stays out of host_header. An IPv6 host loses
  // its brackets in host but has them in host_header.
  const Case cases[] = {
      {"https://example.com", "https", "example.com", "443", "/", "example.com"},
      {"HTTP://Example.COM:8080/a/b?c=d#frag", "http", "example.com", "8080", "/a/b?c=d",
       "example.com:8080"},
      {"http://127.0.0.1:1/keys", "http", "127.0.0.1", "1", "/keys", "127.0.0.1:1"},
      {"https://[::1]:8443/x", "https", "::1", "8443", "/x", "[::1]:8443"},
      {"https://host?q=1", "https", "host", "443", "/?q=1", "host"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto url = parse_url(c.text);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, c.scheme);
    EXPECT_EQ(url->host, c.host);
    EXPECT_EQ(url->port, c.port);
    EXPECT_EQ(url->target, c.target);
    EXPECT_EQ(url->host_header(), c.host_header);
  }
}

TEST(ParseUrl, RefusesWhatIsNotAnAbsoluteHttpAddress) {
  // Spaces and line breaks matter because the target is written into the request line, which they
  // would split.
  for (const char* text :
       {"", "example.com", "ftp://example.com", "https://", "https://user:pw@example.com/",
        "https://example.com:99999/", "https://example.com:12a/", "https://[::1/",
        "https://example.com/a b", "https://example.com/\r\nX-Injected: 1"}) {
    EXPECT_FALSE(parse_url(text)) << text;
  }
}

TEST(UrlCoding, RoundTripsAndRejectsBrokenEscapes) {
  EXPECT_EQ(url_encode("a b&c=d/é~"), "a%20b%26c%3Dd%2F%C3%A9~");
  // The flag decides whether + means a space, as in form data, or itself.
  EXPECT_EQ(url_decode("a%20b+c", true), "a b c");
  EXPECT_EQ(url_decode("a%20b+c", false), "a b+c");
  EXPECT_EQ(url_decode(url_encode("\x01\xff/?#"), false), "\x01\xff/?#");
  for (const char* bad : {"%", "%4", "%zz", "abc%g1"}) EXPECT_FALSE(url_decode(bad, false)) << bad;
}

}  // namespace
}  // namespace glimmet::net
