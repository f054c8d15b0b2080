#include "engine/BackupMedia.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QtEndian>

namespace kelvo::engine {
namespace {

// "KELVOBAK", a line end, an end-of-file mark and a newline (as PNG does, so that a transfer
// that alters line ends is caught), then the format version.
const QByteArray kMediaMagic = QByteArrayLiteral("KELVOBAK\r\n\x1a\n");
constexpr quint32 kFormatVersion = 1;
constexpr qint64 kMediaHeaderSize = 16;
const QByteArray kSetMagic = QByteArrayLiteral("KELVOSET");
constexpr qint64 kDigestSize = 32;
constexpr qint64 kMaxHeaderSize = 1 << 20;
constexpr qint64 kChunk = 1 << 20;

TsqlError DamagedEnd(const QString& path) {
    return TsqlError(3266, QStringLiteral("The backup data at the end of \"%1\" is incorrectly "
                                          "formatted. Backup sets on the media might be damaged "
                                          "and unusable. To determine the backup sets on the "
                                          "media, use RESTORE HEADERONLY. To determine the "
                                          "usability of the backup sets, run RESTORE VERIFYONLY. "
                                          "If all of the backup sets are incomplete, reformat "
                                          "the media using BACKUP WITH FORMAT, which overwrites "
                                          "all the backup sets.")
                               .arg(path));
}

TsqlError DamagedSet() {
    return TsqlError(3189, QStringLiteral("Damage to the backup set was detected."));
}

QByteArray LittleEndian32(quint32 value) {
    QByteArray bytes(4, Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray LittleEndian64(quint64 value) {
    QByteArray bytes(8, Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray HeaderJson(const BackupSet& set) {
    QJsonArray files;
    for (const DatabaseFileRow& file : set.files) {
        files.append(QJsonObject{{QStringLiteral("FileId"), file.fileid},
                                 {QStringLiteral("GroupId"), file.groupid},
                                 {QStringLiteral("LogicalName"), file.name.trimmed()},
                                 {QStringLiteral("PhysicalName"), file.filename.trimmed()},
                                 {QStringLiteral("Size"), file.size},
                                 {QStringLiteral("MaxSize"), file.maxsize},
                                 {QStringLiteral("Growth"), file.growth},
                                 {QStringLiteral("Status"), file.status}});
    }
    const QJsonObject header{{QStringLiteral("BackupName"), set.backupName},
                             {QStringLiteral("BackupDescription"), set.description},
                             {QStringLiteral("DatabaseName"), set.databaseName},
                             {QStringLiteral("ServerName"), set.serverName},
                             {QStringLiteral("MachineName"), set.machineName},
                             {QStringLiteral("BackupStartDate"), set.startDate},
                             {QStringLiteral("BackupFinishDate"), set.finishDate},
                             {QStringLiteral("Collation"), set.collation},
                             {QStringLiteral("DatabaseVersion"), set.databaseVersion},
                             {QStringLiteral("PageSize"), set.pageSize},
                             {QStringLiteral("PageCount"), set.pageCount},
                             {QStringLiteral("Files"), files}};
    return QJsonDocument(header).toJson(QJsonDocument::Compact);
}

bool ParseHeader(const QByteArray& json, BackupSet& set) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject header = document.object();
    set.backupName = header.value(QStringLiteral("BackupName")).toString();
    set.description = header.value(QStringLiteral("BackupDescription")).toString();
    set.databaseName = header.value(QStringLiteral("DatabaseName")).toString();
    set.serverName = header.value(QStringLiteral("ServerName")).toString();
    set.machineName = header.value(QStringLiteral("MachineName")).toString();
    set.startDate = header.value(QStringLiteral("BackupStartDate")).toString();
    set.finishDate = header.value(QStringLiteral("BackupFinishDate")).toString();
    set.collation = header.value(QStringLiteral("Collation")).toString();
    set.databaseVersion = header.value(QStringLiteral("DatabaseVersion")).toInt();
    set.pageSize = header.value(QStringLiteral("PageSize")).toInteger();
    set.pageCount = header.value(QStringLiteral("PageCount")).toInteger();
    for (const QJsonValue& value : header.value(QStringLiteral("Files")).toArray()) {
        const QJsonObject file = value.toObject();
        DatabaseFileRow row;
        row.fileid = file.value(QStringLiteral("FileId")).toInt();
        row.groupid = file.value(QStringLiteral("GroupId")).toInt();
        row.name = file.value(QStringLiteral("LogicalName")).toString();
        row.filename = file.value(QStringLiteral("PhysicalName")).toString();
        row.size = file.value(QStringLiteral("Size")).toInteger();
        row.maxsize = file.value(QStringLiteral("MaxSize")).toInteger();
        row.growth = file.value(QStringLiteral("Growth")).toInt();
        row.status = file.value(QStringLiteral("Status")).toInt();
        set.files.push_back(row);
    }
    return !set.databaseName.isEmpty() && set.files.size() >= 2;
}

void OpenForReading(QFile& file, const QString& path) {
    file.setFileName(path);
    if (!QFileInfo::exists(path))
        throw BackupDeviceError(path, QStringLiteral("2(The system cannot find the file "
                                                     "specified.)"));
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw BackupDeviceError(path, QStringLiteral("5(Access is denied.)"));
}

// Streams a set's header and image through the digest, handing each image chunk on.
void DigestSet(QFile& media, const BackupSet& set,
               const std::function<void(const QByteArray&)>& use, const ByteProgress& progress) {
    const qint64 headerOffset = set.offset + kSetMagic.size() + 4;
    const qint64 headerLength = set.imageOffset - 8 - headerOffset;
    QCryptographicHash digest(QCryptographicHash::Sha256);
    media.seek(headerOffset);
    digest.addData(media.read(headerLength));
    media.seek(set.imageOffset);
    qint64 done = 0;
    while (done < set.imageLength) {
        const QByteArray chunk = media.read(std::min(kChunk, set.imageLength - done));
        if (chunk.isEmpty())
            throw DamagedSet();
        digest.addData(chunk);
        use(chunk);
        done += chunk.size();
        if (progress)
            progress(done, set.imageLength);
    }
    if (media.read(kDigestSize) != digest.result())
        throw DamagedSet();
}

} // namespace

TsqlError BackupDeviceError(const QString& path, const QString& reason) {
    return TsqlError(3201, QStringLiteral("Cannot open backup device '%1'. Operating system error "
                                          "%2.")
                               .arg(path, reason));
}

TsqlError NotBackupMedia(const QString& path) {
    return TsqlError(3241, QStringLiteral("The media family on device '%1' is incorrectly formed. "
                                          "SQL Server cannot process this media family.")
                               .arg(path));
}

bool IsBackupMedia(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(kMediaMagic.size()) == kMediaMagic;
}

std::vector<BackupSet> ReadBackupMedia(const QString& path) {
    QFile media;
    OpenForReading(media, path);
    const qint64 size = media.size();
    const QByteArray head = media.read(kMediaHeaderSize);
    if (head.size() != kMediaHeaderSize || !head.startsWith(kMediaMagic) ||
        qFromLittleEndian<quint32>(head.constData() + kMediaMagic.size()) != kFormatVersion)
        throw NotBackupMedia(path);
    std::vector<BackupSet> sets;
    qint64 at = kMediaHeaderSize;
    while (at < size) {
        BackupSet set;
        set.offset = at;
        media.seek(at);
        const QByteArray start = media.read(kSetMagic.size() + 4);
        if (start.size() != kSetMagic.size() + 4 || !start.startsWith(kSetMagic))
            throw DamagedEnd(path);
        const qint64 headerLength = qFromLittleEndian<quint32>(start.constData() + 8);
        if (headerLength > kMaxHeaderSize || at + 12 + headerLength + 8 > size ||
            !ParseHeader(media.read(headerLength), set))
            throw DamagedEnd(path);
        const QByteArray imageLength = media.read(8);
        set.imageLength = static_cast<qint64>(qFromLittleEndian<quint64>(imageLength.constData()));
        set.imageOffset = at + 12 + headerLength + 8;
        if (set.imageLength < 0 || set.imageOffset + set.imageLength + kDigestSize > size)
            throw DamagedEnd(path);
        set.length = set.imageOffset + set.imageLength + kDigestSize - at;
        set.position = static_cast<int>(sets.size()) + 1;
        sets.push_back(set);
        at += set.length;
    }
    return sets;
}

void WriteBackupMedia(const QString& path, const std::vector<BackupSet>& keep, BackupSet& set,
                      const QString& imageFile, const ByteProgress& progress) {
    QSaveFile out(path);
    auto fail = [&] {
        return BackupDeviceError(path, QStringLiteral("5(%1)").arg(out.errorString()));
    };
    if (!out.open(QIODevice::WriteOnly))
        throw fail();
    // The image holds every row of the database: readable by its owner only.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(kMediaMagic + LittleEndian32(kFormatVersion));
    qint64 at = kMediaHeaderSize;
    if (!keep.empty()) {
        QFile old;
        OpenForReading(old, path);
        for (const BackupSet& kept : keep) {
            old.seek(kept.offset);
            for (qint64 done = 0; done < kept.length;) {
                const QByteArray chunk = old.read(std::min(kChunk, kept.length - done));
                if (chunk.isEmpty())
                    throw DamagedEnd(path);
                out.write(chunk);
                done += chunk.size();
            }
            at += kept.length;
        }
    }
    QFile image(imageFile);
    if (!image.open(QIODevice::ReadOnly))
        throw BackupDeviceError(imageFile, QStringLiteral("5(%1)").arg(image.errorString()));
    const QByteArray header = HeaderJson(set);
    set.offset = at;
    set.position = static_cast<int>(keep.size()) + 1;
    set.imageLength = image.size();
    set.imageOffset = at + 12 + header.size() + 8;
    set.length = set.imageOffset + set.imageLength + kDigestSize - at;
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(header);
    out.write(kSetMagic + LittleEndian32(static_cast<quint32>(header.size())) + header +
              LittleEndian64(static_cast<quint64>(set.imageLength)));
    for (qint64 done = 0; done < set.imageLength;) {
        const QByteArray chunk = image.read(std::min(kChunk, set.imageLength - done));
        if (chunk.isEmpty())
            throw BackupDeviceError(imageFile, QStringLiteral("5(%1)").arg(image.errorString()));
        digest.addData(chunk);
        if (out.write(chunk) != chunk.size())
            throw fail();
        done += chunk.size();
        if (progress)
            progress(done, set.imageLength);
    }
    out.write(digest.result());
    if (!out.commit())
        throw fail();
}

void ExtractImage(const QString& path, const BackupSet& set, const QString& target,
                  const ByteProgress& progress) {
    QFile media;
    OpenForReading(media, path);
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw TsqlError(5123, QStringLiteral("CREATE FILE encountered operating system error "
                                             "while attempting to open or create the physical "
                                             "file '%1'.")
                                  .arg(target));
    DigestSet(
        media, set,
        [&](const QByteArray& chunk) {
            if (out.write(chunk) != chunk.size())
                throw TsqlError(
                    3203,
                    QStringLiteral("Write on \"%1\" failed: %2").arg(target, out.errorString()));
        },
        progress);
    if (!out.flush())
        throw TsqlError(
            3203, QStringLiteral("Write on \"%1\" failed: %2").arg(target, out.errorString()));
}

void VerifyImage(const QString& path, const BackupSet& set) {
    QFile media;
    OpenForReading(media, path);
    DigestSet(media, set, [](const QByteArray&) {}, {});
}

} // namespace kelvo::engine
