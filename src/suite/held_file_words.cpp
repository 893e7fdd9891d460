/*
 * Builds the user's texts about a file held by another program from numbered word-table entries,
 * filled in with the file's path.
 */
#include "suite/held_file_words.h"

#include "sharedfiles/retry_file.h"
#include "suite/checked_format.h"
#include "suite/word_table.h"

namespace {

std::string FormatWord(int word, const std::string& path) {
    // Without a word table only the bare path is shown.
    if (g_wordTable == nullptr) return path;
    return vt::CheckedFormat(g_wordTable->GetWordString(word), {path});
}

}  // namespace

std::string HeldFileWaitText(const std::string& path) {
    return FormatWord(kHeldFileWaitWord, path);
}

std::string WriteFailedText(const std::string& failed, int cause, const std::string& path) {
    // Only a held-file cause gains the second line.
    if (!IsHeldCause(cause)) return failed;
    return failed + "\n" + FormatWord(kHeldFileGaveUpWord, path);
}
