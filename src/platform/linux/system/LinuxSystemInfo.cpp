#include "platform/linux/system/LinuxSystemInfo.h"

#include "platform/linux/system/LinuxFactParsing.h"

#include <QFile>
#include <QLocale>
#include <QSysInfo>

#ifndef CINDERVAULT_VERSION
#define CINDERVAULT_VERSION ""
#endif
#ifndef CINDERVAULT_BUILD_NUMBER
#define CINDERVAULT_BUILD_NUMBER ""
#endif

namespace cv {

namespace {

std::optional<QByteArray> readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

std::optional<QString> nonEmpty(const char* text) {
    const QString value = QString::fromUtf8(text);
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

}  // namespace

LinuxSystemInfo::LinuxSystemInfo()
    : osVersion_(linuxfacts::distributionVersion(QSysInfo::productVersion(),
                                                 readFile(QStringLiteral("/etc/debian_version"))))
    , hardwareModel_(linuxfacts::dmiText(
          readFile(QStringLiteral("/sys/class/dmi/id/product_name")).value_or(QByteArray()))) {}

std::optional<QString> LinuxSystemInfo::appVersion() const {
    return nonEmpty(CINDERVAULT_VERSION);
}

std::optional<QString> LinuxSystemInfo::buildNumber() const {
    return nonEmpty(CINDERVAULT_BUILD_NUMBER);
}

QString LinuxSystemInfo::localeIdentifier() const {
    return QLocale::system().name();
}

QString LinuxSystemInfo::localeLanguageCode() const {
    return linuxfacts::languageCode(QLocale::system());
}

}  // namespace cv
