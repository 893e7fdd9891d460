// The record file of a site's data: a tagged record file with the site-identifier codec of
// the configuration's lengths, through which its users convert logger times and site ids.
#pragma once

#include "sharedfiles/record_file.h"
#include "suite/site_id_codec.h"

class CSiteDataFile : public CRecordFile {
public:
    CSiteDataFile();
    ~CSiteDataFile() override;

    CSiteIdCodec& Codec() { return codec_; }
    const CSiteIdCodec& Codec() const { return codec_; }

private:
    CSiteIdCodec codec_;
};
