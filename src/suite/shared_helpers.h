// Small helpers that every subsystem uses: the error box, string copies, the version text,
// numeric and telephone entry checks, locale-free number parsing and the timed wait.
#pragma once

#include <cstdint>

// Shows a printf-style error message (caption "Error", error icon, OK) through the UI services.
// The owner is a native window pointer or null.
// Texts from word files are never passed as `format`: build them with vt::CheckedFormat and
// show them with "%s".
void ShowErrorBox(void* owner, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A new[] copy of `s` (freed with delete[]), or null for null.
char* DuplicateString(const char* s);

// "V4.84"
const char* GetVersionText();

// Removes the white space of `text` in place; true when what is left holds only digits and
// ! # * + , - / : ; @ R W (an empty text is valid).
bool IsValidPhoneNumber(char* text);
// The decimal separator of number texts: always '.', whatever the user's locale.
char GetDecimalSeparator();
// Parses a decimal number with '.' as separator, whatever the locale. The text is changed in
// place (leading blanks removed, cut after the number). A text that is not one number gives
// fallback + 1.0 and sets *error to 1; an empty text or a sign alone gives 0.
double ParseLocaleNumber(char* text, double fallback, int* error);
double ParseLocaleNumberF(char* text, float fallback, int* error);

// Waits `seconds` + `millis` on the monotonic clock through the injected sleeper.
void BusyWait(int seconds, int millis);

// The icon number of an image code of the logger type image list (139 for unknown codes).
int GetTypeIconId(int imageCode);
