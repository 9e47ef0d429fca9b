// libcurl, loaded when the first sync needs it.
//
// Linking libcurl into lumo would load it and the forty libraries it
// brings (TLS, Kerberos, LDAP, ...) at every start, which costs every
// command several milliseconds although only `sync` speaks HTTP. The
// library is therefore opened with dlopen on first use and its few entry
// points are looked up once; the headers still come from the libcurl
// development package, so the types and option numbers are the library's.
#pragma once

#include <curl/curl.h>

#include <string>

struct CurlLibrary {
  CURLcode (*globalInit)(long flags);
  CURL* (*easyInit)();
  void (*easyCleanup)(CURL* curl);
  void (*easyReset)(CURL* curl);
  CURLcode (*easySetopt)(CURL* curl, CURLoption option, ...);
  CURLcode (*easyPerform)(CURL* curl);
  CURLcode (*easyGetinfo)(CURL* curl, CURLINFO info, ...);
  const char* (*easyStrerror)(CURLcode code);
  curl_slist* (*slistAppend)(curl_slist* list, const char* text);
  void (*slistFreeAll)(curl_slist* list);
};

// The library, opened and initialised once per process (thread-safe); null
// when it cannot be loaded, with the reason in `*why` (German, names the
// library file).
const CurlLibrary* curlLibrary(std::string* why);
