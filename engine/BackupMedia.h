#pragma once

#include "engine/Database.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

// A backup file ("backup media"): a media header, then one backup set after another, each a
// header that says what it holds, the image of the database's data file as it stood at one
// moment, and a digest over both. BACKUP without INIT appends a set; RESTORE takes one by its
// position.

namespace kelvo::engine {

struct BackupSet {
    int position = 0; // counted from 1 within the media
    QString backupName;
    QString description;
    QString databaseName;
    QString serverName;
    QString machineName;
    QString startDate; // the server's clock, "YYYY-MM-DD HH:MM:SS.mmm"
    QString finishDate;
    QString collation;
    int databaseVersion = 0;
    qint64 pageSize = 0;
    qint64 pageCount = 0;
    std::vector<DatabaseFileRow> files; // as the database recorded them, data file first

    qint64 offset = 0;      // where the set starts in the media
    qint64 length = 0;      // the whole set: header, image and digest
    qint64 imageOffset = 0; // where the image starts
    qint64 imageLength = 0;
};

// Called with the bytes done so far and the total.
using ByteProgress = std::function<void(qint64 done, qint64 total)>;

// The sets of a media file. Errors: 3201 no such file or unreadable, 3241 not a backup file,
// 3266 a damaged end.
std::vector<BackupSet> ReadBackupMedia(const QString& path);

// True when the file starts as a backup file does.
bool IsBackupMedia(const QString& path);

// Writes the media at path anew, atomically: the sets `keep` copied from the old media, then
// one new set with the image file. Fills in the new set's position and places.
void WriteBackupMedia(const QString& path, const std::vector<BackupSet>& keep, BackupSet& set,
                      const QString& imageFile, const ByteProgress& progress);

// Copies a set's image to target after checking its digest. Error 3189 when it does not match.
void ExtractImage(const QString& path, const BackupSet& set, const QString& target,
                  const ByteProgress& progress);

// Checks a set's digest without keeping the image. Error 3189 when it does not match.
void VerifyImage(const QString& path, const BackupSet& set);

TsqlError BackupDeviceError(const QString& path, const QString& reason);
TsqlError NotBackupMedia(const QString& path);

} // namespace kelvo::engine
