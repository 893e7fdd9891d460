/*
 * Writes requests into the request file of one of two data folders and keeps the pending requests.
 * AddRequest builds the record and, when asked, picks the folder through ChooseDataFolder, which
 * polls the logger's queue file in both folders. It then hands the record to a
 * CPollexRequestKeyedFile, whose IsSameRecord tells the keyed file which stored record the new one
 * replaces. The cause, path and folder of the last write stay in members for the caller, and the
 * destructor prunes every pending request.
 */
#include "remote/pollex_request_file.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/le_bytes.h"
#include "platform/path.h"
#include "remote/pollex_queue_file.h"
#include "suite/logger_setup_record.h"
#include "suite/record_store.h"
#include "suite/shared_helpers.h"
#include "suite/suite_config.h"

namespace {

using R = PollexRequest;

// Pending states during which the polling program is still working on a request.
constexpr int kBusyStates[] = {1, 2, 3, 5, 6, 7, 9, 10, 11, 12, 97, 109};

bool IsBusy(int state) {
    // A state counts as busy only when it appears in kBusyStates.
    return std::find(std::begin(kBusyStates), std::end(kBusyStates), state) != std::end(kBusyStates);
}
// States whose requests survive a prune that does not drop all.
bool IsKept(int state) {
    // Kept states are 4, 8 and 15 to 21 inclusive.
    return state == 4 || state == 8 || (state >= 15 && state <= 21);
}

// Each idle folder is polled at most three times in all, with a 50 ms wait before each repeat.
constexpr int kPollRounds = 3;
constexpr int kPollWaitMillis = 50;

std::span<const std::uint8_t, R::kSize> AsRecord(const std::uint8_t* p) {
    return std::span<const std::uint8_t, R::kSize>(p, R::kSize);
}

}  // namespace

CPollexRequestKeyedFile::CPollexRequestKeyedFile(const char* fileName, const char* folder,
                                                 const char* subfolder, int digits)
    : CKeyedRecordFile(fileName, folder, subfolder), digits_(digits) {}

int CPollexRequestKeyedFile::IsSameRecord(std::uint8_t* newRecord, const std::uint8_t* stored,
                                          std::int32_t length) {
    // Records of any other length never match.
    if (length != static_cast<std::int32_t>(R::kSize)) return 0;
    if (!RequestsMatch(AsRecord(newRecord), AsRecord(stored), digits_)) return 0;
    std::span<std::uint8_t> fresh(newRecord, R::kSize);
    const std::int16_t storedCount = vt::le::I16(AsRecord(stored), R::kCount);
    // When the stored count is larger it is raised in the new record before that record overwrites
    // the stored one, so a request's count never shrinks. For example, stored 3 and new 1 writes
    // 3.
    if (storedCount > vt::le::I16(fresh, R::kCount)) vt::le::PutI16(fresh, R::kCount, storedCount);
    return 1;
}

bool CPollexRequestKeyedFile::IsSameBytes(const std::uint8_t* first, const std::uint8_t* second,
                                          std::int32_t n) {
    // This is the same match test, without the count update.
    return n == static_cast<std::int32_t>(R::kSize) &&
           RequestsMatch(AsRecord(first), AsRecord(second), digits_);
}

// A null config falls back to g_suiteConfig. The request folder is the data folder joined with the
// all-users folder name.
CPollexRequestFile::CPollexRequestFile(std::string_view dataFolder, int, int, const CSuiteConfig* config)
    : config_(config ? config : g_suiteConfig),
      dataFolder_(dataFolder),
      requestFolder_(vt::path::Join(dataFolder, GetAllUsersFolderName())) {}

CPollexRequestFile::~CPollexRequestFile() {
    // Every pending request is dropped, busy or not.
    PruneRequests(false, true);
}

std::unique_ptr<PollexRequest> CPollexRequestFile::NewRequest(const PollexRequestFields& fields) const {
    return NewPollexRequest(fields);
}

int CPollexRequestFile::DigitsCompared() const {
    // When no configuration exists at all, 9 trailing digits are compared.
    return config_ ? config_->GetRecord().U8(SuiteConfigRecord::numberDigitsCompared)
                   : kDefaultDigitsCompared;
}

std::string CPollexRequestFile::ChooseDataFolder(std::string_view requestText) const {
    // With no configuration, or the second folder not in use, the request always goes to the first
    // data folder.
    if (!config_ || config_->GetRecord().U8(SuiteConfigRecord::secondDataFolderUsed) == 0) return dataFolder_;
    auto store = CRecordStore::OpenLoggerDb(dataFolder_.c_str(), false, nullptr, false);
    LoggerSetupRecord record;
    const std::string key(requestText);
    // A missing logger database or a failed setup lookup keeps the first folder.
    if (!store || ReadLoggerSetup(*store, key.c_str(), record) != 0) return dataFolder_;
    // The polling name is read as at most 20 bytes, stopping early at a NUL.
    const std::string name(
        vt::le::Text(record.bytes, LoggerSetupRecord::kPollingGroup + LoggerSetupRecord::kPollingName, 20));
    const std::string second(config_->GetSecondDataFolder());
    CPollexQueueFile firstQueue(name, dataFolder_);
    CPollexQueueFile secondQueue(name, second);
    std::array<std::uint8_t, CPollexQueueFile::kHeaderSize> firstHead{}, secondHead{};
    int firstAnswer = firstQueue.Poll(firstHead.data(), nullptr);
    int secondAnswer = secondQueue.Poll(secondHead.data(), nullptr);
    // Only folders that answered idle are polled again, and the loop ends as soon as both have
    // another answer. A missing file leaves its header zeroed, so its watched value compares as 0.
    for (int round = 1; round < kPollRounds; ++round) {
        if (firstAnswer != CPollexQueueFile::kPollIdle && secondAnswer != CPollexQueueFile::kPollIdle) break;
        BusyWait(0, kPollWaitMillis);
        if (firstAnswer == CPollexQueueFile::kPollIdle)
            firstAnswer = firstQueue.Poll(firstHead.data(), nullptr);
        if (secondAnswer == CPollexQueueFile::kPollIdle)
            secondAnswer = secondQueue.Poll(secondHead.data(), nullptr);
    }
    // For example, the first idle and the second watching picks the second folder; both stuck with
    // values 12 and 9 keeps the first.
    const bool second_ =
        PreferSecondFolder(firstAnswer, secondAnswer, vt::le::I32(firstHead, CPollexQueueFile::kWatchedValue),
                           vt::le::I32(secondHead, CPollexQueueFile::kWatchedValue));
    return second_ ? second : dataFolder_;
}

int CPollexRequestFile::AddRequest(const PollexRequestFields& fields, bool compareQueues) {
    std::unique_ptr<PollexRequest> request = NewRequest(fields);
    // Without compareQueues the request always goes to the first data folder.
    const std::string folder = compareQueues ? ChooseDataFolder(fields.requestText) : dataFolder_;
    CPollexRequestKeyedFile file(kFileName, folder.c_str(), GetAllUsersFolderName(), DigitsCompared());
    const int written = file.WriteRecord(request->bytes.data(), static_cast<std::int32_t>(R::kSize), 0);
    // The last written folder changes only on success; the cause and path are recorded after every
    // attempt.
    if (written == 1) lastWritten_ = folder;
    lastCause_ = file.LastCause();
    lastPath_ = file.Path();
    return written;
}

bool CPollexRequestFile::PruneRequests(bool onlyWhenIdle, bool dropAll) {
    // A single busy pending request blocks the whole prune and leaves the list unchanged.
    if (onlyWhenIdle &&
        std::any_of(pending_.begin(), pending_.end(), [](const Pending& p) { return IsBusy(p.state); }))
        return false;
    // Without dropAll, any state not kept is removed, including busy states when onlyWhenIdle is
    // false.
    std::erase_if(pending_, [dropAll](const Pending& p) { return dropAll || !IsKept(p.state); });
    return true;
}
