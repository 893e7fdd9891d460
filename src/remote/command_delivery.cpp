#include "remote/command_delivery.h"

#include "remote/command_file.h"
#include "sharedfiles/retry_file.h"
#include "suite/file_helpers.h"
#include "suite/shared_helpers.h"
#include "suite/word_table.h"

namespace {

constexpr std::uint8_t kCommandFolderFlag = 1;
constexpr std::uint8_t kCommandFolderKind = 21;

void ShowWord(IDeliveryView* view, int word) {
    const std::string text = g_wordTable ? g_wordTable->GetWordString(word) : std::string();
    ShowErrorBox(view ? view->Owner() : nullptr, "%s", text.c_str());
}

}  // namespace

int FindCommandFolderRow(const SuiteConfigRecord& config) {
    const ConfigRows& rows = SuiteConfigRecord::connectionFlags;
    for (int c = 0; c < rows.rows; ++c) {
        const std::span<const std::uint8_t> row = config.Span(rows.Row(c));
        if (row[0] == kCommandFolderFlag && row[2] == kCommandFolderKind) return c;
    }
    return -1;
}

CommandDelivery DeliverCommandBuffer(const SuiteConfigRecord& config, const LoggerTime& now,
                                     std::span<const std::uint8_t> buffer, const InternetDeliverySettings& s,
                                     CCommandFileSender& sender, IDeliveryView* view) {
    const std::string name = CommandFileName(s.loggerNumber, now);
    int cause = kCauseNone;
    if (const int row = FindCommandFolderRow(config); row >= 0) {
        const std::string_view folder = config.Text(SuiteConfigRecord::programFolders.Row(row));
        if (WriteCommandFileToFolder(folder, name, buffer, &cause))
            return CommandDelivery::LeftInCommandFolder;
        ShowWord(view, cause == kCauseDiskFull ? kWordCommandFolderDiskFull : kWordCommandFolderFailed);
        return CommandDelivery::Failed;
    }
    // A file that could not be written whole is never sent (nor left: the write removes it).
    if (!WriteHexTextFile(name, buffer, &cause)) {
        ShowWord(view, cause == kCauseDiskFull ? kWordWorkingFolderDiskFull : kWordUploadFailed);
        if (view) view->PostClose();
        return CommandDelivery::Failed;
    }
    if (sender.SendCommandFile(view, name, s.uploadUrl, s.ftpHost, s.ftpFolder, s.ftpUser, s.ftpPassword,
                               s.ftpPassive, s.ftpPort, true, false))
        return CommandDelivery::Sent;
    // A command that did not go leaves no file behind, before the user is told: the next
    // upload composes its own from what the editor then shows, and an old file sent later, by
    // hand or by a program that sweeps the folder, would give the logger settings the user no
    // longer sees.
    DeleteFileIfPresent(name.c_str(), false);
    ShowWord(view, kWordUploadFailed);
    if (view) view->PostClose();
    return CommandDelivery::Failed;
}
