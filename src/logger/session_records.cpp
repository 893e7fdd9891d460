#include "logger/session_records.h"

#include "logger/alarm_config.h"
#include "suite/logger_type_table.h"
#include "suite/suite_config_record.h"

void ResetSession(CAlarmConfig& config, SessionRecord& session, DownloadOptions& download,
                  UploadOptions& upload, const SuiteConfigRecord& suite) {
    config.ResetConfiguration();

    session.connectionType = kConnectionCable;
    const std::uint8_t defaultType = suite.U8(SuiteConfigRecord::defaultLoggerType);
    const LoggerTypeRow& row = FindLoggerTypeRow(defaultType);
    session.loggerType = defaultType;

    std::uint16_t kindBit = 0;
    session.baudCode = static_cast<std::uint8_t>(SelectAllowedBaudCode(
        static_cast<std::int8_t>(-1), &kindBit, defaultType, kConnectionCable, kDialDirectCable));

    // The port index comes from the configuration file; one outside the modem table leaves the
    // session without a modem definition rather than reading past the table.
    const std::uint8_t port = suite.Span(SuiteConfigRecord::portChoiceB)[0];
    if (port < SuiteConfigRecord::kPorts) {
        const auto modem = suite.Span(SuiteConfigRecord::modems.Row(port));
        session.pulseDial = modem[ModemDefinition::pulseDial];
        const auto init = modem.subspan(ModemDefinition::initText.offset, ModemDefinition::initText.size);
        std::size_t n = 0;
        while (n < init.size() && init[n] != 0) ++n;
        SetRecordText(session.modemInit, std::string_view(reinterpret_cast<const char*>(init.data()), n));
    } else {
        session.pulseDial = 0;
        SetRecordText(session.modemInit, {});
    }

    session.dialMode = kDialDirectCable;
    SetRecordText(session.pager, {});
    SetRecordText(session.telephone, {});
    SetRecordText(session.loggerNumber, {});
    session.channelCount = row.channels;
    SetRecordText(session.ftpHost, {});
    SetRecordText(session.ftpFolder, {});
    SetRecordText(session.ftpUser, {});
    SetRecordText(session.ftpPassword, {});
    session.ftpPassive = 0;
    session.ftpPort = SessionRecord::kDefaultFtpPort;
    SetRecordText(session.uploadUrl, {});

    config.ApplyLoggerType(defaultType, 0);

    download = DownloadOptions{};
    upload = UploadOptions{};
}
