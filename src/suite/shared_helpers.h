// Small helpers that every subsystem uses: the error box, string copies, the version text,
// numeric and telephone entry checks, locale-free number parsing and the timed wait.
#pragma once

#include <cstdint>

// Shows a printf-style error message (caption "Error", error icon, OK) through the UI services.
// The owner is a native window pointer or null.
void ShowErrorBox(void* owner, const char* format, ...);

// A new[] copy of `s` (freed with delete[]), or null for null.
char* DuplicateString(const char* s);

// "V4.84"
const char* GetVersionText();

bool IsValidPhoneNumber(char* text);
char GetDecimalSeparator();
double ParseLocaleNumber(char* text, double fallback, int* error);
double ParseLocaleNumberF(char* text, float fallback, int* error);

// Waits `seconds` + `millis` on the monotonic clock through the injected sleeper.
void BusyWait(int seconds, int millis);

int GetTypeIconId(int imageCode);
