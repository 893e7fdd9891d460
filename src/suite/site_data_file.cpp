#include "suite/site_data_file.h"

// The codec takes its lengths from the configuration.
CSiteDataFile::CSiteDataFile() : codec_(0, 0) {}

CSiteDataFile::~CSiteDataFile() = default;
