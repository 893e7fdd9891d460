// The editor's flows as the main window starts them: download, upload, save, and the loading
// of a chosen site's settings. The window holds one implementation or none; a command whose
// flow is missing stays disabled.
#pragma once

#include <string_view>

struct LocationChoice;

class IFrameFlows {
public:
    virtual ~IFrameFlows() = default;
    virtual void RunDownloadFlow() = 0;
    virtual void RunUploadFlow(int profilesAvailable) = 0;
    virtual void SaveAlarmConfiguration() = 0;
    // Loads the settings of a site picked by Location Select into the session record.
    virtual void LoadSiteSettings(std::string_view dataFolder, const LocationChoice& choice) = 0;
};
