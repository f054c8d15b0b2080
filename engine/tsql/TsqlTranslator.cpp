/*
 * Splits T-SQL scripts into batches at GO lines and translates each batch into statements for a
 * target SQL dialect, with a cache in front of translation. A batch is parsed, and each statement
 * is emitted in order. When a catalog is given, the emitter's lookups go through a recording
 * wrapper, so the cached result carries the version of every table it read. A lookup misses once
 * one of those versions changes. The cache evicts the least recently used batch, is bounded, is
 * guarded by a mutex, and is kept separately for SQLite and for the other dialects.
 */
#include "engine/tsql/TsqlTranslator.h"

#include "engine/tsql/TsqlCatalog.h"
#include "engine/tsql/TsqlEmitter.h"
#include "engine/tsql/TsqlParser.h"

#include <QHash>

#include <list>
#include <mutex>

namespace kelvo::engine {
namespace {

// Entries per cache; there are two caches, so up to twice this many translations in all.
constexpr qsizetype kCacheCapacity = 1024;

using Translation = std::shared_ptr<const std::vector<TranslatedStatement>>;

// A table a translation looked up, with the version it had then (0: there was none).
struct Dependency {
    QString database;
    QString name;
    // 0 also stands for a table that was absent, so its later appearance with a nonzero version
    // makes the entry miss.
    quint64 version = 0;
};

quint64 VersionIn(const tsql::Catalog& catalog, const QString& database, const QString& name) {
    const tsql::TableDefinition* table = catalog.Table(database, name);
    return table != nullptr ? table->version : 0;
}

// Notes the tables a translation used.
class RecordingCatalog : public tsql::Catalog {
public:
    explicit RecordingCatalog(const tsql::Catalog& inner) : inner_(inner) {}
    const tsql::TableDefinition* Table(const QString& database,
                                       const QString& name) const override {
        // Every lookup is forwarded; each (database, name) pair is recorded once, with the version
        // seen at its first lookup.
        const tsql::TableDefinition* table = inner_.Table(database, name);
        for (const Dependency& seen : dependencies_) {
            if (seen.database == database && seen.name == name)
                return table;
        }
        dependencies_.push_back({database, name, table != nullptr ? table->version : 0});
        return table;
    }
    std::vector<Dependency> Dependencies() const { return dependencies_; }

private:
    const tsql::Catalog& inner_;
    // Mutable because Table is const in the interface it overrides.
    mutable std::vector<Dependency> dependencies_;
};

// Least recently used translations by batch text.
class TranslationCache {
public:
    struct Entry {
        Translation translation;
        bool typed = false; // translated with a catalog
        std::vector<Dependency> dependencies;
    };

    Translation Find(const QString& batch, const tsql::Catalog* catalog) {
        // The entry is copied under the lock, including its shared pointer, so the checks below
        // run unlocked and the translation stays alive if another thread evicts it.
        Entry entry;
        {
            std::lock_guard lock(mutex_);
            const auto it = entries_.find(batch);
            if (it == entries_.end())
                return nullptr;
            // A hit moves the batch to the front of the recency list even if the checks below
            // reject it.
            order_.splice(order_.begin(), order_, it->position);
            entry = it->entry;
        }
        // A translation made with a catalog is not reused without one, nor the reverse. Only typed
        // entries have dependencies, so catalog is non-null in the loop below.
        if (entry.typed != (catalog != nullptr))
            return nullptr;
        for (const Dependency& dependency : entry.dependencies) {
            // A table whose version differs from the recorded one, including one that appeared or
            // vanished, makes this a miss. The stale entry is then overwritten by the next Insert.
            if (VersionIn(*catalog, dependency.database, dependency.name) != dependency.version)
                return nullptr;
        }
        return entry.translation;
    }

    void Insert(const QString& batch, Entry entry) {
        std::lock_guard lock(mutex_);
        if (const auto it = entries_.find(batch); it != entries_.end()) {
            // A key already present, for instance after a stale hit or a concurrent miss, is
            // replaced in place and keeps its position.
            it->entry = std::move(entry);
            return;
        }
        order_.push_front(batch);
        entries_.insert(batch, {std::move(entry), order_.begin()});
        // Evicts the least recent batch, at the back of order_; the list and the hash hold the
        // same keys.
        if (entries_.size() > kCacheCapacity) {
            entries_.remove(order_.back());
            order_.pop_back();
        }
    }

private:
    struct Slot {
        Entry entry;
        // List iterators stay valid across splice, so each slot can keep pointing at its own node
        // in order_.
        std::list<QString>::iterator position;
    };
    std::mutex mutex_;
    std::list<QString> order_;
    QHash<QString, Slot> entries_;
};

bool IsGoLine(QStringView line) {
    line = line.trimmed();
    // 'go' and ' GO -- end' are separators. 'GO 5' and 'GOTO x' are not, since what follows GO
    // must be empty or a -- comment.
    if (line.size() < 2 || line.left(2).compare(QLatin1String("GO"), Qt::CaseInsensitive) != 0)
        return false;
    const QStringView rest = line.mid(2).trimmed();
    return rest.isEmpty() || rest.startsWith(QLatin1String("--"));
}

// Lexical state carried from one line to the next, so that GO inside a string or a comment
// does not split.
struct ScanState {
    // Holds the closing character rather than the opening one, so '[' is stored as ']'.
    QChar quote;     // ', " or ] while inside a quoted text
    int comment = 0; // depth of /* */ comments

    bool Normal() const { return quote.isNull() && comment == 0; }

    void Scan(QStringView line) {
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line[i];
            const QChar next = i + 1 < line.size() ? line[i + 1] : QChar();
            if (comment > 0) {
                if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                    --comment;
                    ++i;
                } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                    ++comment;
                    ++i;
                }
            } else if (!quote.isNull()) {
                // A doubled closing character is an escaped one and keeps the quote open, as in
                // 'it''s'.
                if (c == quote) {
                    if (next == quote)
                        ++i;
                    else
                        quote = QChar();
                }
            } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
                // A line comment ends the scan of this line and carries nothing into the next.
                return;
            } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                ++comment;
                ++i;
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
            } else if (c == QLatin1Char('[')) {
                quote = QLatin1Char(']');
            }
        }
    }
};

} // namespace

std::vector<TranslatedStatement> TranslateBatch(const QString& batch, const tsql::Catalog* catalog,
                                                SqlDialect dialect) {
    std::vector<TranslatedStatement> result;
    // One translated statement per parsed statement, in source order.
    for (const tsql::Statement& statement : tsql::ParseBatch(batch))
        result.push_back(tsql::EmitStatement(statement, catalog, dialect));
    return result;
}

std::shared_ptr<const std::vector<TranslatedStatement>>
TranslateBatchCached(const QString& batch, const tsql::Catalog* catalog, SqlDialect dialect) {
    static TranslationCache caches[2];
    // Index 0 serves SQLite and index 1 every other dialect; C++ creates the function-local caches
    // once.
    TranslationCache& cache = caches[dialect == SqlDialect::Sqlite ? 0 : 1];
    // Two threads that miss on the same batch both translate it; the later Insert replaces the
    // earlier entry.
    if (Translation found = cache.Find(batch, catalog))
        return found;
    TranslationCache::Entry entry;
    entry.typed = catalog != nullptr;
    if (catalog != nullptr) {
        // The wrapper lives only through this translation, and its dependencies are copied out
        // before it ends.
        const RecordingCatalog recording(*catalog);
        entry.translation = std::make_shared<const std::vector<TranslatedStatement>>(
            TranslateBatch(batch, &recording, dialect));
        entry.dependencies = recording.Dependencies();
    } else {
        entry.translation = std::make_shared<const std::vector<TranslatedStatement>>(
            TranslateBatch(batch, nullptr, dialect));
    }
    // The pointer is taken before entry is moved into the cache.
    Translation translation = entry.translation;
    cache.Insert(batch, std::move(entry));
    return translation;
}

// open must index the opening quote character, and a doubled quote is skipped as an escape.
// Returns the index of the closing quote, or sql.size() when the text ends first: for 'a''b' from
// 0 it returns 5.
qsizetype ClosingQuote(const QString& sql, qsizetype open) {
    const QChar quote = sql[open];
    for (qsizetype i = open + 1; i < sql.size(); ++i) {
        if (sql[i] != quote)
            continue;
        if (i + 1 < sql.size() && sql[i + 1] == quote)
            ++i;
        else
            return i;
    }
    return sql.size();
}

QStringList SplitBatches(const QString& script) {
    QStringList batches;
    QString current;
    ScanState state;
    qsizetype pos = 0;
    auto finish = [&]() {
        // Batches of only whitespace, such as the text between two adjacent GO lines, are dropped.
        if (!current.trimmed().isEmpty())
            batches << current;
        current.clear();
    };
    while (pos < script.size()) {
        // CRLF, a lone CR and a lone LF each end one line, and next skips past that terminator.
        qsizetype end = pos;
        while (end < script.size() && script[end] != QLatin1Char('\r') &&
               script[end] != QLatin1Char('\n'))
            ++end;
        qsizetype next = end;
        if (next < script.size() && script[next] == QLatin1Char('\r'))
            ++next;
        if (next < script.size() && script[next] == QLatin1Char('\n'))
            ++next;
        const QStringView line = QStringView(script).mid(pos, end - pos);
        // GO counts only when the line starts outside any quote or block comment; the GO line
        // itself is dropped.
        if (state.Normal() && IsGoLine(line)) {
            finish();
        } else {
            // The line goes in with its terminator, so batches keep their line breaks, while the
            // scan sees the line without it.
            current += QStringView(script).mid(pos, next - pos);
            state.Scan(line);
        }
        pos = next;
    }
    // Text after the last GO, or the whole script when there is none, forms the final batch.
    finish();
    return batches;
}

} // namespace kelvo::engine
