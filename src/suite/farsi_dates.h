// The Farsi calendar dates of "farsi.csv": pairs of a Gregorian date key "dd/mm/yyyy" and the
// Farsi text shown for it. The table is held once for the program with a reference count; a
// switch says whether date texts are Farsi.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

using FarsiDatePair = std::pair<std::string, std::string>;

void EnableFarsiDates();
void DisableFarsiDates();
bool FarsiDatesEnabled();

// Counts one reference; the first reads "farsi.csv" from the current folder (a missing file
// leaves the table empty).
void LoadFarsiDateTable();
// Drops one reference; the last frees the table.
void ReleaseFarsiDateTable();
int FarsiDateTableReferences();

// The Farsi text of the first pair whose key equals `key`; null when none.
const std::string* FindFarsiDate(std::string_view key);

// Appends the pairs of "farsi.csv" text to `pairs`: lines are taken in pieces of at most 254
// characters, every CR, LF and space is removed, and a piece is split at its first comma; a
// piece without a comma is passed over.
void ParseFarsiDateText(std::string_view text, std::vector<FarsiDatePair>& pairs);
