// Test doubles of the exchange: a link that records every request the engine starts and ends
// each one when the test says, and a session whose own steps are given by the test.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "comms/comms_dialog.h"
#include "link/link_request.h"

namespace commstest {

class FakeLink final : public IExchangeLink {
public:
    CLoggerConnection* Connection() override { return nullptr; }
    int OpenPort(int portIndex, std::int32_t baud, bool crMode) override {
        Log("open " + std::to_string(portIndex) + " " + std::to_string(baud) + (crMode ? " cr" : ""));
        portOpen = openAnswer == 0;
        return openAnswer;
    }
    int ClosePort() override {
        Log("close");
        portOpen = false;
        return 0;
    }
    bool IsPortOpen() override { return portOpen; }
    void WriteModemReset() override {
        if (portOpen) Log("write ATZ");
    }
    int SetCommParams(std::int32_t baud, bool crMode, std::uint8_t lineCode, bool dtrPulse) override {
        Log("line " + std::to_string(baud) + (crMode ? " cr" : "") + " code " + std::to_string(lineCode) +
            (dtrPulse ? " dtr" : ""));
        return 0;
    }
    int SendAtCommand(const char* text) override { return Start(std::string("at ") + text); }
    int SetModemCarrierWait(std::int32_t seconds) override {
        return Start("carrier " + std::to_string(seconds));
    }
    int DialNumber(const char* number, const char* prefix, bool pulse, bool usePrefix, std::int32_t,
                   std::int32_t carrierWaitSeconds, bool settle) override {
        // As the link refuses a number that is not a dial string: nothing starts.
        if (refused.count(number) != 0) return -1;
        return Start(std::string("dial ") + number + " prefix " + prefix + (pulse ? " pulse" : "") +
                     (usePrefix ? " line" : "") + " wait " + std::to_string(carrierWaitSeconds) +
                     (settle ? " settle" : ""));
    }
    int SendHangUp() override { return Start("hangup"); }
    int SendEscapeSequence(bool noGaps) override { return Start(noGaps ? "escape nogaps" : "escape"); }
    int SetModemAnswerMode(bool answer) override { return Start(answer ? "answer on" : "answer off"); }
    int SendModemReset() override { return Start("reset"); }
    int SendPadCall(const char* address, std::int32_t timeoutSeconds) override {
        if (refused.count(address) != 0) return -1;
        return Start(std::string("padcall ") + address + " " + std::to_string(timeoutSeconds));
    }
    int SendPadEscape() override { return Start("padrecall"); }
    int SendPadClear() override { return Start("padclear"); }
    int RunCommandList(const LinkCommandList& list) override {
        return Start("page " + std::to_string(list.size()));
    }
    int StartWait(int ms) override { return Start("wait " + std::to_string(ms)); }
    int GetResult() override { return result; }
    int RequestCancel() override {
        ++cancelsAsked;
        if (busy && !refuseCancel) cancelled = true;
        return busy && !refuseCancel ? 1 : 0;
    }
    bool IsBusy() override { return busy; }
    std::int32_t BaudRate() override { return 9600; }
    void Shutdown() override { busy = false; }

    // A session request.
    int Start(const std::string& what) {
        Log(what);
        busy = true;
        return 0;
    }
    void Log(const std::string& what) { calls.push_back(what); }

    int openAnswer = 0;
    bool portOpen = false;
    bool busy = false;
    bool cancelled = false;
    bool refuseCancel = false;  // as a request without acknowledgements: it runs on
    int cancelsAsked = 0;
    int result = 0;
    std::vector<std::string> calls;
    // Numbers and addresses that the dial or the call refuses.
    std::set<std::string> refused;
};

// A session whose steps are the test's: codes from 36 up start a request named "S<code>",
// codes in `passOver` answer -1, codes in `ignore` are left alone (answer 0, nothing started).
class ScriptedSession final : public CCommsDlg {
public:
    ScriptedSession(const CommsSetup& setup, std::vector<std::int32_t> codes)
        : CCommsDlg("Exchange", setup), codes_(std::move(codes)) {}

    int AddSteps(int count) override {
        for (std::int32_t code : codes_) count = PutStep(count, code);
        return count;
    }
    int IssueStep() override {
        const std::int32_t code = CurrentCode();
        if (passOver.count(code) != 0) return -1;
        if (code < STEP_SESSION_FIRST || ignore.count(code) != 0) return 0;
        return fake->Start("S" + std::to_string(code));
    }
    int OnReply() override {
        replies.push_back(CurrentCode());
        return 0;
    }
    int ReportError() override { return ownMessage ? 1 : 0; }
    int OnFinish() override {
        ++finished;
        return CCommsDlg::OnFinish();
    }

    FakeLink* fake = nullptr;
    std::set<std::int32_t> passOver;
    std::set<std::int32_t> ignore;
    std::vector<std::int32_t> replies;
    bool ownMessage = false;
    int finished = 0;

private:
    std::vector<std::int32_t> codes_;
};

}  // namespace commstest
