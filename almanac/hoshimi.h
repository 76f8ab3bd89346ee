/* hoshimi: the almanac library.
 *
 * SetdataDll sets the place and the date; every other export computes one
 * almanac datum for that place and date from the library's shared state.
 * All times are Japan Standard Time (UT + 9 h). The library is not reentrant:
 * callers serialise SetdataDll and the calls that depend on it.
 *
 * Names are returned in Shift-JIS (code page 932) from one buffer inside the
 * library, overwritten by the next call that returns a name; copy the text
 * before the next call and never free it.
 */
#ifndef HOSHIMI_H
#define HOSHIMI_H

#if defined(_WIN32) && !defined(_WIN64)
#define HOSHIMI_CALL __stdcall
#else
#define HOSHIMI_CALL
#endif

#if defined(_WIN32)
#define HOSHIMI_API __declspec(dllexport)
#else
#define HOSHIMI_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Sets the place (world geodetic system, degrees; height in metres) and the
 * Gregorian date. Writes the solar month (1-12, month 1 opens at 315 degrees)
 * and returns the weekday, 0 = Sunday ... 6 = Saturday. */
HOSHIMI_API int HOSHIMI_CALL SetdataDll(double latitude, double longitude, double height, int year, int month, int day,
                                        int *solarMonth);

/* Lunisolar month (negative for a leap month), lunisolar day and rokuyo index
 * 0-5 of the date; returns the rokuyo name. A year's lunisolar tables are
 * built on its first call and kept for the recent years asked. */
HOSHIMI_API const char *HOSHIMI_CALL RokuyoDll(int *lunarMonth, int *lunarDay, int *rokuyo);

/* Solar term or seasonal day on the date: index 0-26, or 27 for none; the
 * hour of the term and the Sun's longitude at the end of the day (degrees, not
 * wrapped: it can exceed 360 around the March equinox). Instead of an hour,
 * 88.8 means the longitude passes no whole degree that day and 99.9 that the
 * whole degree it passes is no term. */
HOSHIMI_API const char *HOSHIMI_CALL SekkiDll(int *term, double *hour, double *sunLongitude);

/* Day of the month and hour of kind 1 立春 (February), 2 春分 (March) or
 * 3 秋分 (September) of the set year; other kinds return 0 and leave *hour. */
HOSHIMI_API int HOSHIMI_CALL KisetuDll(int kind, double *hour);

/* Sun events, kind 1 rise, 2 set, 3 transit, 4 dawn, 5 dusk: hour (JST, from
 * 0 h of the date; may lie outside 0-24) and the azimuth from north through
 * east, or the altitude for the transit, in degrees. When the event does not
 * happen that day, the previous event's values are written again. Other kinds
 * write nothing. */
HOSHIMI_API void HOSHIMI_CALL SunDll(int kind, double *hour, double *angle);

/* Moon events, kind 1 rise, 2 set, 3 transit: as SunDll. Kind 3 starts six
 * hours after the hour kept by the last kind 1 call (at 1 h when that passes
 * midnight) and keeps its start for the next kind 3 call. */
HOSHIMI_API void HOSHIMI_CALL MoonDll(int kind, double *hour, double *angle);

/* Moon age in days at the given hour of the date (99.0 when the search does
 * not settle), and the hour of the new or full moon near it: 80.0 when the age
 * is near neither, 88.8 when the phase falls on another day. */
HOSHIMI_API void HOSHIMI_CALL MoonageDll(double hour, double *moonAge, double *phaseHour);

/* Sexagenary stem (0-9) and branch (0-11) of kind 1 year, 2 month, 3 day;
 * year and month turn at 立春 and the 節 terms, taken at the end of the day. */
HOSHIMI_API const char *HOSHIMI_CALL EtoDll(int kind, int *stem, int *branch);

/* Nine-star index 0-8 of kind 1 year, 2 month, 3 day; reads the last EtoDll results. */
HOSHIMI_API const char *HOSHIMI_CALL KyuseiDll(int kind, int *star);

#ifdef __cplusplus
}
#endif

#endif /* HOSHIMI_H */
