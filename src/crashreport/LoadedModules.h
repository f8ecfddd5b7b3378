#pragma once

#include <QJsonArray>

namespace cv::crashreport {

// The modules loaded in this process (the program, then its shared libraries) in the form the service
// symbolicates with, "debug_meta.images": code_file, image_addr, image_size, and debug_id and code_id from
// the GNU build id. Not signal-safe: taken at start and kept.
QJsonArray loadedModuleImages();

// The service's debug id of an ELF build id: its first 16 bytes as a GUID (the first three fields
// byte-swapped).
QString debugIdOfBuildId(const QByteArray& buildId);

}  // namespace cv::crashreport
