#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace cv {

// The event URL for an app key of the form A-{REGION}-{10 digits}. The region names the host (US, EU, DEV;
// SH needs `hostSetting`); a non-empty `hostSetting` overrides the region, and gets https:// when it has no
// scheme. None for a malformed key, an unknown region or an unusable host.
std::optional<QUrl> aptabaseEndpoint(const QString& appKey, const QString& hostSetting);

}  // namespace cv
