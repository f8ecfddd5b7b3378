#include "crashreport/LoadedModules.h"

#include <QFileInfo>
#include <QJsonObject>

#include <algorithm>
#include <cstring>
#include <limits>

#include <elf.h>
#include <link.h>

namespace cv::crashreport {

namespace {

QString hexAddress(quint64 value) {
    return QStringLiteral("0x") + QString::number(value, 16);
}

// The NT_GNU_BUILD_ID note among the module's PT_NOTE segments; empty when it has none.
QByteArray buildIdOf(const dl_phdr_info& info) {
    for (int i = 0; i < info.dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info.dlpi_phdr[i];
        if (header.p_type != PT_NOTE) {
            continue;
        }
        const char* at = reinterpret_cast<const char*>(info.dlpi_addr + header.p_vaddr);
        const char* end = at + header.p_memsz;
        while (at + sizeof(ElfW(Nhdr)) <= end) {
            ElfW(Nhdr) note;
            std::memcpy(&note, at, sizeof note);
            const char* name = at + sizeof note;
            const char* descriptor = name + ((note.n_namesz + 3) & ~3u);
            const char* next = descriptor + ((note.n_descsz + 3) & ~3u);
            if (next > end) {
                break;
            }
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
                return QByteArray(descriptor, qsizetype(note.n_descsz));
            }
            at = next;
        }
    }
    return {};
}

int addImage(dl_phdr_info* info, size_t, void* data) {
    auto* images = static_cast<QJsonArray*>(data);
    QString path = QString::fromLocal8Bit(info->dlpi_name);
    if (path.isEmpty()) {
        if (!images->isEmpty()) {
            return 0;  // only the program itself goes without a name
        }
        path = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    }
    quint64 low = std::numeric_limits<quint64>::max();
    quint64 high = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type == PT_LOAD) {
            low = qMin<quint64>(low, header.p_vaddr);
            high = qMax<quint64>(high, header.p_vaddr + header.p_memsz);
        }
    }
    if (high <= low) {
        return 0;
    }
    const QByteArray buildId = buildIdOf(*info);
    QJsonObject image{{QStringLiteral("type"), QStringLiteral("elf")},
                      {QStringLiteral("code_file"), path},
                      {QStringLiteral("image_addr"), hexAddress(info->dlpi_addr + low)},
                      {QStringLiteral("image_size"), qint64(high - low)}};
    if (!buildId.isEmpty()) {
        image.insert(QStringLiteral("code_id"), QString::fromLatin1(buildId.toHex()));
        image.insert(QStringLiteral("debug_id"), debugIdOfBuildId(buildId));
    }
    images->append(image);
    return 0;
}

}  // namespace

QString debugIdOfBuildId(const QByteArray& buildId) {
    QByteArray guid = buildId.left(16);
    guid.append(QByteArray(16 - guid.size(), '\0'));
    std::reverse(guid.begin(), guid.begin() + 4);
    std::reverse(guid.begin() + 4, guid.begin() + 6);
    std::reverse(guid.begin() + 6, guid.begin() + 8);
    const QByteArray hex = guid.toHex();
    return QString::fromLatin1(hex.left(8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' +
                               hex.mid(16, 4) + '-' + hex.mid(20));
}

QJsonArray loadedModuleImages() {
    QJsonArray images;
    ::dl_iterate_phdr(addImage, &images);
    return images;
}

}  // namespace cv::crashreport
