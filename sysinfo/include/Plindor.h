// Plindor: system-information exports.
//
// Every function writes a zero-terminated narrow text into a buffer that the caller owns and
// returns a success flag. Buffer sizes the caller must provide:
//   get_host_name, GetOSDisplayString, get_default_proxy, get_ie_proxy   256 bytes
//   get_primary_mac_address                                               18 bytes
//   get_file_version                                                      16 bytes
// The library keeps no state between calls and may be called from any thread.
#pragma once

#ifndef __cplusplus
 #include <stdbool.h>
#endif

#if defined (_WIN32)
 #if defined (PLINDOR_BUILDING)
  #define PLINDOR_API
 #else
  #define PLINDOR_API __declspec (dllimport)
 #endif
 typedef wchar_t PlindorPathChar;
#else
 #define PLINDOR_API __attribute__ ((visibility ("default")))
 typedef char16_t PlindorPathChar;
#endif

enum
{
    plindorHostNameSize = 256,
    plindorOsDisplaySize = 256,
    plindorProxySize = 256,
    plindorMacAddressSize = 18,
    plindorFileVersionSize = 16
};

#ifdef __cplusplus
extern "C"
{
#endif

PLINDOR_API int get_host_name (char* out);
PLINDOR_API int get_primary_mac_address (char* out);
PLINDOR_API bool GetOSDisplayString (char* out);
PLINDOR_API bool get_default_proxy (char* out);
PLINDOR_API bool get_ie_proxy (char* out);

// path: zero-terminated UTF-16 text.
PLINDOR_API bool get_file_version (const PlindorPathChar* path, char* out);

PLINDOR_API int fnPlindor (void);

#ifdef __cplusplus
}

// Placeholders kept for callers that bind them; they carry no function.
class PLINDOR_API CPlindor
{
public:
    CPlindor();
    CPlindor& operator= (const CPlindor&);
    CPlindor& operator= (CPlindor&&);
};

extern PLINDOR_API int nPlindor;
#endif
