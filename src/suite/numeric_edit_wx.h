// The numeric edit check on a wx text field: reads the field, refuses a bad entry with an
// error box (and puts the old value back when asked), stores an accepted number.
#pragma once

class wxTextCtrl;

// True when the edit held an acceptable number, which is then stored into `*value`.
bool CheckNumericEdit(wxTextCtrl* edit, float upper, float lower, bool zeroAllowed, bool writeBack,
                      float* value, const char* format, const char* prefix);
