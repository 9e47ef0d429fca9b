/*
 * Loads libcurl at run time and hands out a table of its functions, so the program starts without
 * the library. The first call does the loading and every later one gets the same outcome. Callers
 * receive either a completely filled table or null with a German reason.
 */
#include "sync/curl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace {

struct Loaded {
  CurlLibrary library{};
  bool ok = false;
  std::string why;
};

// The pointer type comes from the table's field, so name and field must belong together; nothing
// checks that they do.
template <typename Function>
bool lookUp(void* handle, const char* name, Function* function) {
  void* symbol = dlsym(handle, name);
  if (!symbol) return false;
  *function = reinterpret_cast<Function>(symbol);
  return true;
}

Loaded load() {
  Loaded loaded;
  // The OpenSSL build first (the one the headers come from), then the
  // GnuTLS build, which has the same interface.
  void* handle = nullptr;
  for (const char* file : {"libcurl.so.4", "libcurl-gnutls.so.4"}) {
    handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (handle) break;
  }
  if (!handle) {
    // Describes the latest failed dlopen, that of the GnuTLS build.
    const char* error = dlerror();
    loaded.why = std::string("Die Netzwerkbibliothek libcurl (libcurl.so.4) l\xC3\xA4sst sich nicht "
                             "laden") +
                 (error ? std::string(": ") + error : std::string()) +
                 ". Bitte das Paket libcurl4 installieren.";
    return loaded;
  }
  CurlLibrary& l = loaded.library;
  // Stops at the first missing function; the partly filled table is not handed out because ok
  // stays false.
  const bool complete = lookUp(handle, "curl_global_init", &l.globalInit) &&
                        lookUp(handle, "curl_easy_init", &l.easyInit) &&
                        lookUp(handle, "curl_easy_cleanup", &l.easyCleanup) &&
                        lookUp(handle, "curl_easy_reset", &l.easyReset) &&
                        lookUp(handle, "curl_easy_setopt", &l.easySetopt) &&
                        lookUp(handle, "curl_easy_perform", &l.easyPerform) &&
                        lookUp(handle, "curl_easy_getinfo", &l.easyGetinfo) &&
                        lookUp(handle, "curl_easy_strerror", &l.easyStrerror) &&
                        lookUp(handle, "curl_slist_append", &l.slistAppend) &&
                        lookUp(handle, "curl_slist_free_all", &l.slistFreeAll);
  if (!complete) {
    loaded.why = "Die Netzwerkbibliothek libcurl ist zu alt oder besch\xC3\xA4" "digt.";
    return loaded;
  }
  // The library stays loaded for the rest of the process, as a linked one
  // would.
  if (l.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    loaded.why = "Die Netzwerkbibliothek libcurl lie\xC3\x9F sich nicht starten.";
    return loaded;
  }
  loaded.ok = true;
  return loaded;
}

}  // namespace

const CurlLibrary* curlLibrary(std::string* why) {
  static std::once_flag once;
  static Loaded loaded;
  // Makes the first call thread-safe. A failure is remembered too, so a libcurl installed later is
  // found only after a restart.
  std::call_once(once, [] { loaded = load(); });
  if (!loaded.ok) {
    if (why) *why = loaded.why;
    return nullptr;
  }
  return &loaded.library;
}
