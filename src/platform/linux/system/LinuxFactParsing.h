#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <optional>

namespace cv::linuxfacts {

// The leading dot-separated numbers of `version` as major.minor.patch, missing parts as 0 and further parts
// dropped: "12" -> "12.0.0", "22.04" -> "22.04.0". "0.0.0" when it starts with no number.
QString paddedVersion(QStringView version);

// The distribution's version from os-release's VERSION_ID, or Debian's finer /etc/debian_version (e.g. 12.8
// for VERSION_ID 12) when that file is numeric and has the same major number; padded to major.minor.patch.
QString distributionVersion(QStringView versionId, const std::optional<QByteArray>& debianVersion);

// A DMI text field as the kernel gives it: up to the first zero byte, UTF-8 with invalid bytes replaced,
// surrounding white space removed.
QString dmiText(const QByteArray& raw);

// The locale's language code, e.g. "en"; empty for the C locale.
QString languageCode(const QLocale& locale);

}  // namespace cv::linuxfacts
