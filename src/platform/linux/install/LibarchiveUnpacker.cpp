#include "platform/linux/install/LibarchiveUnpacker.h"

#include "util/BlockingCall.h"
#include "util/Logging.h"

#include <QStringList>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace cv {

namespace {

using ArchiveReader = std::unique_ptr<archive, decltype(&archive_read_free)>;
using ArchiveWriter = std::unique_ptr<archive, decltype(&archive_write_free)>;

QString errorOf(archive* a) {
    const char* text = archive_error_string(a);
    return text ? QString::fromUtf8(text) : QStringLiteral("unknown error");
}

// Why an entry may not be unpacked; nothing when it may.
std::optional<QString> refusalOf(archive_entry* entry) {
    const char* raw = archive_entry_pathname(entry);
    const QString path = raw ? QString::fromUtf8(raw) : QString();
    if (path.isEmpty()) {
        return QStringLiteral("an entry has no name");
    }
    if (path.startsWith(QLatin1Char('/'))) {
        return QStringLiteral("%1: absolute path").arg(path);
    }
    if (path.split(QLatin1Char('/')).contains(QStringLiteral(".."))) {
        return QStringLiteral("%1: path leads out of the folder").arg(path);
    }
    if (archive_entry_hardlink(entry) || archive_entry_symlink(entry)) {
        return QStringLiteral("%1: links are not allowed").arg(path);
    }
    const auto type = archive_entry_filetype(entry);
    if (type != AE_IFREG && type != AE_IFDIR) {
        return QStringLiteral("%1: only files and folders are allowed").arg(path);
    }
    return std::nullopt;
}

class Unpacking {
public:
    Unpacking(const QString& folder, qint64 maxBytes)
        : reader_(archive_read_new(), archive_read_free)
        , writer_(archive_write_disk_new(), archive_write_free)
        , folder_(folder.toUtf8())
        , maxBytes_(maxBytes) {
        archive_read_support_format_tar(reader_.get());
        archive_read_support_filter_none(reader_.get());
        archive_read_support_filter_gzip(reader_.get());
        archive_read_support_filter_xz(reader_.get());
        archive_read_support_filter_bzip2(reader_.get());
        // Entries are checked before they are written (refusalOf), and their paths are made absolute below
        // the folder; no link is ever written, so none can lead a later entry out of it.
        archive_write_disk_set_options(writer_.get(), ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                          ARCHIVE_EXTRACT_NO_OVERWRITE);
    }

    std::optional<QString> run(const QString& archivePath) {
        if (archive_read_open_filename(reader_.get(), archivePath.toLocal8Bit().constData(), 64 * 1024) !=
            ARCHIVE_OK) {
            return errorOf(reader_.get());
        }
        for (;;) {
            archive_entry* entry = nullptr;
            const int status = archive_read_next_header(reader_.get(), &entry);
            if (status == ARCHIVE_EOF) {
                break;
            }
            if (status != ARCHIVE_OK) {
                return errorOf(reader_.get());
            }
            if (auto failure = unpackEntry(entry)) {
                return failure;
            }
        }
        return std::nullopt;
    }

private:
    std::optional<QString> unpackEntry(archive_entry* entry) {
        if (auto refusal = refusalOf(entry)) {
            return refusal;
        }
        total_ += archive_entry_size(entry);
        if (total_ > maxBytes_) {
            return QStringLiteral("the archive holds more than %1 bytes").arg(maxBytes_);
        }
        const QByteArray target = folder_ + '/' + archive_entry_pathname(entry);
        archive_entry_set_pathname(entry, target.constData());
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0777);
        if (archive_write_header(writer_.get(), entry) != ARCHIVE_OK) {
            return errorOf(writer_.get());
        }
        if (archive_entry_filetype(entry) == AE_IFREG) {
            if (auto failure = copyData()) {
                return failure;
            }
        }
        if (archive_write_finish_entry(writer_.get()) != ARCHIVE_OK) {
            return errorOf(writer_.get());
        }
        return std::nullopt;
    }

    std::optional<QString> copyData() {
        for (;;) {
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            const int status = archive_read_data_block(reader_.get(), &block, &size, &offset);
            if (status == ARCHIVE_EOF) {
                return std::nullopt;
            }
            if (status != ARCHIVE_OK) {
                return errorOf(reader_.get());
            }
            if (offset + qint64(size) > maxBytes_) {  // an entry larger than its header said
                return QStringLiteral("the archive holds more than %1 bytes").arg(maxBytes_);
            }
            if (archive_write_data_block(writer_.get(), block, size, offset) != ARCHIVE_OK) {
                return errorOf(writer_.get());
            }
        }
    }

    ArchiveReader reader_;
    ArchiveWriter writer_;
    QByteArray folder_;
    qint64 maxBytes_;
    qint64 total_ = 0;
};

}  // namespace

std::optional<QString> LibarchiveUnpacker::unpack(const QString& archivePath, const QString& folder) const {
    // A compression libarchive does not have built in runs as a child program that it waits for.
    if (!BlockingCall::permitted("unpacking an update archive")) {
        return QStringLiteral("unpacking was refused on the main thread");
    }
    auto failure = Unpacking(folder, maxBytes_).run(archivePath);
    if (failure) {
        qCWarning(lcUpdate, "cannot unpack %s: %s", qUtf8Printable(archivePath), qUtf8Printable(*failure));
    }
    return failure;
}

}  // namespace cv
