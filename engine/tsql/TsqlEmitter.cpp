#include "engine/tsql/TsqlEmitter.h"

#include "engine/tsql/TsqlDateTime.h"

#include <sqlite3.h>

#include <QSet>

#include <functional>

namespace kelvo::engine::tsql {
namespace {

// What the emitter knows about an expression's SQL Server type before the statement runs.
struct SqlType {
    enum class Kind { Unknown, Null, Int, Bit, Decimal, Money, Float, Text, DateTime };
    Kind kind = Kind::Unknown;
    int length = -1; // Text: -1 when unknown or unlimited
    bool fixed = false;
    int scale = 0; // Decimal

    static SqlType Of(Kind kind) {
        SqlType type;
        type.kind = kind;
        return type;
    }
    static SqlType Text(int length = -1, bool fixed = false) {
        SqlType type;
        type.kind = Kind::Text;
        type.length = length;
        type.fixed = fixed;
        return type;
    }
};

using Kind = SqlType::Kind;

bool IsNumeric(const SqlType& type) {
    return type.kind == Kind::Int || type.kind == Kind::Bit || type.kind == Kind::Decimal ||
           type.kind == Kind::Money || type.kind == Kind::Float;
}

struct Sql {
    QString text;
    SqlType type;
    bool column = false;  // a plain column reference (it carries its column's collation)
    bool constant = true; // independent of the row
};

TsqlError Error(int number, const QString& message, int line) {
    return TsqlError(number, message, line);
}

QString QuoteName(const QString& name) {
    bool plain = !name.isEmpty();
    for (qsizetype i = 0; i < name.size() && plain; ++i) {
        const char16_t c = name[i].unicode();
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        plain = letter || (i > 0 && c >= u'0' && c <= u'9');
    }
    if (plain) {
        const QByteArray utf8 = name.toUtf8();
        if (sqlite3_keyword_check(utf8.constData(), static_cast<int>(utf8.size())) == 0)
            return name;
    }
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString QuoteString(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

bool IsDbo(const QString& owner) {
    return owner.isEmpty() || owner.compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0;
}

// The SQLite schema of a database name: master is attached under its own name.
QString SchemaOf(const QString& database) {
    if (database.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("master");
    return QuoteName(database);
}

QString SchemaPrefix(const ObjectName& object) {
    if (!IsDbo(object.owner))
        throw Error(208,
                    QStringLiteral("Invalid object name '%1.%2'.").arg(object.owner, object.name),
                    object.line);
    return object.database.isEmpty() ? QString() : SchemaOf(object.database) + QLatin1Char('.');
}

QString TableName(const ObjectName& object) {
    return SchemaPrefix(object) + QuoteName(object.name);
}

// Qualifier parts of a column or t.*: [[database.]owner.]table.
QString Qualifier(const QStringList& parts, int line) {
    ObjectName object;
    object.line = line;
    object.name = parts.last();
    if (parts.size() >= 2)
        object.owner = parts[parts.size() - 2];
    if (parts.size() >= 3)
        object.database = parts[parts.size() - 3];
    return TableName(object);
}

const char* CollationFor(const SqlType& a, const SqlType& b) {
    return a.kind == Kind::DateTime || b.kind == Kind::DateTime ? "TSQLDATE" : "TSQL";
}

// A select item or sort key that is not a plain column gets the text collation, as every
// character expression has one in SQL Server.
QString WithCollation(const Sql& sql) {
    if (sql.column || IsNumeric(sql.type) || sql.type.kind == Kind::Null)
        return sql.text;
    return QLatin1Char('(') + sql.text + QLatin1String(") COLLATE ") +
           QLatin1String(CollationFor(sql.type, sql.type));
}

SqlType NumericResult(const SqlType& a, const SqlType& b) {
    auto rank = [](Kind kind) {
        switch (kind) {
        case Kind::Float:
            return 4;
        case Kind::Money:
            return 3;
        case Kind::Decimal:
            return 2;
        case Kind::Int:
        case Kind::Bit:
            return 1;
        default:
            return 0;
        }
    };
    if (a.kind == Kind::Null)
        return b;
    if (b.kind == Kind::Null)
        return a;
    if (!IsNumeric(a) || !IsNumeric(b))
        return SqlType();
    SqlType result = rank(a.kind) >= rank(b.kind) ? a : b;
    if (result.kind == Kind::Bit)
        result.kind = Kind::Int;
    result.scale = std::max(a.scale, b.scale);
    return result;
}

int SourceCode(const SqlType& type) {
    switch (type.kind) {
    case Kind::DateTime:
        return 1;
    case Kind::Money:
        return 2;
    case Kind::Float:
        return 3;
    case Kind::Int:
    case Kind::Bit:
        return 4;
    case Kind::Text:
        return 5;
    case Kind::Decimal:
        return 100 + type.scale;
    default:
        return 0;
    }
}

TypeName TypeNameOf(const SqlType& type) {
    TypeName name;
    switch (type.kind) {
    case Kind::Text:
        name.name = type.fixed ? QStringLiteral("char") : QStringLiteral("varchar");
        name.length = type.length < 0 ? kMaxLength : type.length;
        break;
    case Kind::Int:
        name.name = QStringLiteral("bigint");
        break;
    case Kind::Bit:
        name.name = QStringLiteral("bit");
        break;
    case Kind::Decimal:
        name.name = QStringLiteral("decimal");
        name.precision = 38;
        name.scale = type.scale;
        break;
    case Kind::Money:
        name.name = QStringLiteral("money");
        break;
    case Kind::Float:
        name.name = QStringLiteral("float");
        break;
    default:
        name.name = QStringLiteral("datetime");
        break;
    }
    return name;
}

bool IsTextType(const QString& name) {
    return name == QLatin1String("char") || name == QLatin1String("nchar") ||
           name == QLatin1String("varchar") || name == QLatin1String("nvarchar") ||
           name == QLatin1String("text") || name == QLatin1String("ntext");
}

bool IsIntegerType(const QString& name) {
    return name == QLatin1String("int") || name == QLatin1String("bigint") ||
           name == QLatin1String("smallint") || name == QLatin1String("tinyint");
}

bool IsDateType(const QString& name) {
    return name == QLatin1String("datetime") || name == QLatin1String("smalldatetime");
}

// The declared SQLite type: SQL Server's name, which also gives SQLite the right affinity.
// Dates are kept as text, so their declaration names TEXT too.
QString DeclaredType(const TypeName& type) {
    QString text = type.name;
    if (IsTextType(type.name) && type.name != QLatin1String("text") &&
        type.name != QLatin1String("ntext")) {
        text += QLatin1Char('(') +
                (type.length == kMaxLength ? QStringLiteral("max")
                                           : QString::number(type.length < 0 ? 1 : type.length)) +
                QLatin1Char(')');
    } else if (type.name == QLatin1String("decimal") || type.name == QLatin1String("numeric")) {
        text += QStringLiteral("(%1,%2)")
                    .arg(type.precision < 0 ? 18 : type.precision)
                    .arg(type.scale < 0 ? 0 : type.scale);
    } else if (IsDateType(type.name)) {
        text += QLatin1String(" text COLLATE TSQLDATE");
        return text;
    }
    if (IsTextType(type.name))
        text += QLatin1String(" COLLATE TSQL");
    return text;
}

// A PRIMARY KEY or UNIQUE constraint that becomes a unique index.
struct Key {
    QString name;
    bool primary = false;
    QStringList columns;
    std::vector<bool> descending;
};

// The collation a column of the table compares its values in.
const char* ColumnCollation(const CreateTableStmt& table, const QString& column) {
    for (const ColumnDef& def : table.columns) {
        if (def.name.compare(column, Qt::CaseInsensitive) == 0)
            return IsDateType(def.type.name)   ? "TSQLDATE"
                   : IsTextType(def.type.name) ? "TSQL"
                                               : "BINARY";
    }
    return "BINARY";
}

class Emitter {
public:
    TranslatedStatement Emit(const Statement& s) {
        TranslatedStatement out = s.info;
        out.kind = s.kind;
        out.line = s.line;
        switch (s.kind) {
        case StatementKind::Select:
            out.sqlite = EmitQuery(*s.query, &out.columnNames);
            break;
        case StatementKind::Insert:
            out.sqlite = EmitInsert(*s.insert);
            out.objectName = s.insert->table.name;
            break;
        case StatementKind::Update:
            out.sqlite = EmitUpdate(*s.update);
            out.objectName = s.update->table.name;
            break;
        case StatementKind::Delete:
            out.sqlite = QLatin1String("DELETE FROM ") + TableName(s.del->table);
            if (s.del->where)
                out.sqlite += QLatin1String(" WHERE ") + EmitExpr(*s.del->where).text;
            out.objectName = s.del->table.name;
            break;
        case StatementKind::CreateTable:
            EmitCreateTable(*s.createTable, out);
            break;
        case StatementKind::CreateIndex:
            out.sqlite = EmitCreateIndex(*s.createIndex);
            out.objectName = s.createIndex->name;
            break;
        case StatementKind::DropTable:
            out.sqlite = QLatin1String("DROP TABLE ") + TableName(s.dropTable);
            out.objectName = s.dropTable.name;
            break;
        default:
            break;
        }
        if (positional_ > 0 && !named_.isEmpty())
            throw Error(50000,
                        QStringLiteral("A statement uses both named (:name) and positional (?) "
                                       "parameters."),
                        s.line);
        for (int i = 0; i < positional_; ++i)
            out.parameterNames << QStringLiteral("?");
        if (!named_.isEmpty())
            out.parameterNames = NamedParametersInOrder(out.sqlite);
        out.userFunctions = userFunctions_;
        return out;
    }

private:
    // SQLite numbers named parameters by their first appearance in the text it reads.
    static QStringList NamedParametersInOrder(const QString& sql) {
        QStringList names;
        for (qsizetype i = 0; i < sql.size(); ++i) {
            const QChar c = sql[i];
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                for (++i; i < sql.size(); ++i) {
                    if (sql[i] == c) {
                        if (i + 1 < sql.size() && sql[i + 1] == c)
                            ++i;
                        else
                            break;
                    }
                }
            } else if (c == QLatin1Char(':')) {
                qsizetype end = i + 1;
                while (end < sql.size() &&
                       (sql[end].isLetterOrNumber() || sql[end] == QLatin1Char('_') ||
                        sql[end] == QLatin1Char('#') || sql[end] == QLatin1Char('@') ||
                        sql[end] == QLatin1Char('$')))
                    ++end;
                const QString name = sql.mid(i, end - i);
                if (!names.contains(name))
                    names << name;
                i = end - 1;
            }
        }
        return names;
    }

    // ---- queries ----

    QString EmitQuery(const Query& query, QStringList* columnNames = nullptr,
                      const QStringList& extraWhere = {}) {
        QString sql;
        const bool compound = query.cores.size() > 1;
        for (size_t i = 0; i < query.cores.size(); ++i) {
            const SelectCore& core = query.cores[i];
            if (i > 0)
                sql +=
                    query.unionAll[i - 1] ? QLatin1String(" UNION ALL ") : QLatin1String(" UNION ");
            QString part = EmitCore(core, i == 0 ? columnNames : nullptr, extraWhere);
            if (compound && core.top)
                part = QLatin1String("SELECT * FROM (") + part + QLatin1String(" LIMIT ") +
                       Limit(*core.top) + QLatin1Char(')');
            sql += part;
        }
        if (!query.orderBy.empty()) {
            sql += QLatin1String(" ORDER BY ");
            for (size_t i = 0; i < query.orderBy.size(); ++i) {
                const OrderItem& item = query.orderBy[i];
                if (i > 0)
                    sql += QLatin1String(", ");
                sql += WithCollation(EmitExpr(*item.expr));
                if (item.descending)
                    sql += QLatin1String(" DESC");
            }
        }
        if (!compound && query.cores[0].top)
            sql += QLatin1String(" LIMIT ") + Limit(*query.cores[0].top);
        return sql;
    }

    QString Limit(const Expr& top) {
        const Sql limit = EmitExpr(top);
        return top.kind == ExprKind::Number ? limit.text
                                            : QLatin1Char('(') + limit.text + QLatin1Char(')');
    }

    QString EmitCore(const SelectCore& core, QStringList* columnNames,
                     const QStringList& extraWhere) {
        QString sql = QStringLiteral("SELECT ");
        if (core.distinct)
            sql += QLatin1String("DISTINCT ");
        QStringList names;
        bool named = columnNames != nullptr;
        for (size_t i = 0; i < core.items.size(); ++i) {
            const SelectItem& item = core.items[i];
            if (i > 0)
                sql += QLatin1String(", ");
            if (!item.expr) {
                named = false;
                sql += item.starQualifier.isEmpty()
                           ? QStringLiteral("*")
                           : Qualifier(item.starQualifier, 0) + QLatin1String(".*");
                continue;
            }
            const Sql value = EmitExpr(*item.expr);
            sql += WithCollation(value);
            if (item.hasAlias) {
                sql += QLatin1String(" AS ") + QuoteName(item.alias);
                names << item.alias;
            } else if (value.column) {
                named = false;
            } else if (columnNames != nullptr) {
                sql += QLatin1String(" AS \"\""); // SQL Server leaves such a column unnamed
                names << QString();
            }
        }
        if (named)
            *columnNames = names;
        if (!core.from.empty()) {
            sql += QLatin1String(" FROM ");
            for (size_t i = 0; i < core.from.size(); ++i) {
                if (i > 0)
                    sql += QLatin1String(", ");
                QStringList pushed;
                if (core.from.size() == 1 && core.where)
                    pushed = PushedDown(*core.where, *core.from[0]);
                sql += EmitTableRef(*core.from[i], pushed);
            }
        }
        QStringList conditions = extraWhere;
        if (core.where)
            conditions.prepend(EmitExpr(*core.where).text);
        if (!conditions.isEmpty())
            sql += QLatin1String(" WHERE ") + conditions.join(QLatin1String(" AND "));
        if (!core.groupBy.empty()) {
            sql += QLatin1String(" GROUP BY ");
            for (size_t i = 0; i < core.groupBy.size(); ++i) {
                if (i > 0)
                    sql += QLatin1String(", ");
                sql += WithCollation(EmitExpr(*core.groupBy[i]));
            }
        }
        if (core.having)
            sql += QLatin1String(" HAVING ") + EmitExpr(*core.having).text;
        return sql;
    }

    QString EmitTableRef(const TableRef& ref, const QStringList& pushed = {}) {
        switch (ref.kind) {
        case TableRef::Kind::Table: {
            QString sql = TableName(ref.table);
            if (!ref.alias.isEmpty())
                sql += QLatin1String(" AS ") + QuoteName(ref.alias);
            return sql;
        }
        case TableRef::Kind::Derived:
            return QLatin1Char('(') + EmitQuery(*ref.query, nullptr, pushed) +
                   QLatin1String(") AS ") + QuoteName(ref.alias);
        case TableRef::Kind::Join:
            break;
        }
        static const char* const joins[] = {" JOIN ", " LEFT JOIN ", " RIGHT JOIN ", " FULL JOIN ",
                                            " CROSS JOIN "};
        QString right = EmitTableRef(*ref.right);
        if (ref.right->kind == TableRef::Kind::Join)
            right = QLatin1Char('(') + right + QLatin1Char(')');
        QString sql =
            EmitTableRef(*ref.left) + QLatin1String(joins[static_cast<int>(ref.join)]) + right;
        if (ref.on)
            sql += QLatin1String(" ON ") + EmitExpr(*ref.on).text;
        return sql;
    }

    // ---- conditions on derived tables ----

    static void Conjuncts(const Expr& e, std::vector<const Expr*>& out) {
        if (e.kind == ExprKind::And) {
            Conjuncts(*e.args[0], out);
            Conjuncts(*e.args[1], out);
        } else {
            out.push_back(&e);
        }
    }

    static bool IsDatePartFunction(const Expr& e) {
        return e.kind == ExprKind::Function && !e.userFunction &&
               (e.text == QLatin1String("DATEADD") || e.text == QLatin1String("DATEDIFF") ||
                e.text == QLatin1String("DATEPART"));
    }

    // True when test holds for e or a part of it; a subquery always counts.
    static bool Contains(const Expr& e, const std::function<bool(const Expr&)>& test) {
        if (test(e) || e.query != nullptr)
            return true;
        // The datepart of DATEADD and its kin is a keyword, not a column.
        for (size_t i = IsDatePartFunction(e) ? 1 : 0; i < e.args.size(); ++i) {
            if (Contains(*e.args[i], test))
                return true;
        }
        return false;
    }

    static bool IsAggregateCall(const Expr& e) {
        return e.kind == ExprKind::CountStar ||
               (e.kind == ExprKind::Function && !e.userFunction &&
                (e.text == QLatin1String("COUNT") || e.text == QLatin1String("SUM") ||
                 e.text == QLatin1String("AVG") || e.text == QLatin1String("MIN") ||
                 e.text == QLatin1String("MAX")));
    }

    // A value that is the same for every row and binds no parameter.
    static bool IsRowConstant(const Expr& e) {
        return !Contains(e, [](const Expr& x) {
            return x.kind == ExprKind::Column || x.kind == ExprKind::NamedParameter ||
                   x.kind == ExprKind::PositionalParameter || IsAggregateCall(x) ||
                   x.kind == ExprKind::SystemVariable || x.userFunction;
        });
    }

    // The select item of a plain derived query (one SELECT without grouping, DISTINCT or TOP)
    // that the outer query's column names.
    static const Expr* DerivedColumn(const TableRef& derived, const Expr& column) {
        if (column.kind != ExprKind::Column || column.parts.size() > 2 ||
            (column.parts.size() == 2 &&
             column.parts[0].compare(derived.alias, Qt::CaseInsensitive) != 0))
            return nullptr;
        const Query& query = *derived.query;
        if (query.cores.size() != 1)
            return nullptr;
        const SelectCore& core = query.cores[0];
        if (core.distinct || core.top || !core.groupBy.empty() || core.having)
            return nullptr;
        const Expr* found = nullptr;
        for (const SelectItem& item : core.items) {
            if (!item.expr)
                return nullptr; // a * could bring a column of the same name
            if (Contains(*item.expr, IsAggregateCall))
                return nullptr;
            const QString name = item.hasAlias                         ? item.alias
                                 : item.expr->kind == ExprKind::Column ? item.expr->parts.last()
                                                                       : QString();
            if (name.compare(column.parts.last(), Qt::CaseInsensitive) == 0) {
                if (found != nullptr)
                    return nullptr;
                found = item.expr.get();
            }
        }
        return found;
    }

    // CONVERT(char(n), c, style) of an ISO style, optionally over DATEADD(day, 0, c), renders
    // the leading characters of the stored form of c. For a value e that is no longer than
    // that rendering, "rendering >= e" implies "c >= e" and "rendering <= e" implies
    // "c < e + U+10FFFF" in every text and datetime collation, so these weaker conditions can
    // be added to the derived query, where SQLite can answer them from an index on c.
    QStringList PushedDown(const Expr& where, const TableRef& from) {
        QStringList pushed;
        if (from.kind != TableRef::Kind::Derived)
            return pushed;
        std::vector<const Expr*> conjuncts;
        Conjuncts(where, conjuncts);
        for (const Expr* condition : conjuncts) {
            if (condition->kind != ExprKind::Compare || condition->text == QLatin1String("<>"))
                continue;
            QString op = condition->text;
            const Expr* column = condition->args[0].get();
            const Expr* value = condition->args[1].get();
            if (column->kind != ExprKind::Column) {
                std::swap(column, value);
                op = op == QLatin1String(">")    ? QStringLiteral("<")
                     : op == QLatin1String("<")  ? QStringLiteral(">")
                     : op == QLatin1String(">=") ? QStringLiteral("<=")
                     : op == QLatin1String("<=") ? QStringLiteral(">=")
                                                 : op;
            }
            const Expr* definition = DerivedColumn(from, *column);
            if (definition == nullptr || !IsRowConstant(*value))
                continue;
            bool overDateAdd = false;
            int rendered = 0;
            const Expr* base = IsoRendering(*definition, rendered, overDateAdd);
            if (base == nullptr)
                continue;
            const Sql bound = EmitExpr(*value);
            if (bound.type.kind != Kind::Text || bound.type.length < 0 ||
                bound.type.length > rendered)
                continue;
            const QString target = EmitExpr(*base).text;
            const QString collate = overDateAdd ? QStringLiteral(" COLLATE TSQLDATE") : QString();
            if (op != QLatin1String("<") && op != QLatin1String("<="))
                pushed << QLatin1Char('(') + target + QLatin1String(" >= (") + bound.text +
                              QLatin1Char(')') + collate + QLatin1Char(')');
            if (op != QLatin1String(">") && op != QLatin1String(">="))
                pushed << QLatin1Char('(') + target + QLatin1String(" < ((") + bound.text +
                              QLatin1String(") || char(1114111))") + collate + QLatin1Char(')');
        }
        return pushed;
    }

    static const Expr* IsoRendering(const Expr& e, int& rendered, bool& overDateAdd) {
        if (e.kind != ExprKind::Cast || e.args.size() != 2 || !IsTextType(e.type.name) ||
            e.type.length <= 0 || e.args[1]->kind != ExprKind::Number)
            return nullptr;
        const int style = e.args[1]->text.toInt();
        int length = 0;
        if (style == 23 || style == 126)
            length = 10; // 126 puts a T after the date
        else if (style == 20 || style == 120)
            length = 19;
        else if (style == 21 || style == 121 || style == 25)
            length = 23;
        else
            return nullptr;
        rendered = std::min(length, e.type.length);
        const Expr* value = e.args[0].get();
        overDateAdd = false;
        if (value->kind == ExprKind::Function && !value->userFunction &&
            value->text == QLatin1String("DATEADD") && value->args.size() == 3 &&
            value->args[0]->kind == ExprKind::Column && value->args[0]->parts.size() == 1 &&
            DatePartFromName(value->args[0]->parts[0].toStdString()) == DatePart::Day &&
            value->args[1]->kind == ExprKind::Number &&
            value->args[1]->text == QLatin1String("0")) {
            overDateAdd = true;
            value = value->args[2].get();
        }
        return value->kind == ExprKind::Column ? value : nullptr;
    }

    // ---- data changes ----

    QString ColumnList(const QStringList& columns) {
        QStringList quoted;
        for (const QString& column : columns)
            quoted << QuoteName(column);
        return quoted.join(QLatin1String(", "));
    }

    QString EmitInsert(const InsertStmt& insert) {
        QString sql = QLatin1String("INSERT INTO ") + TableName(insert.table);
        if (insert.defaultValues)
            return sql + QLatin1String(" DEFAULT VALUES");
        if (!insert.columns.isEmpty())
            sql += QLatin1String(" (") + ColumnList(insert.columns) + QLatin1Char(')');
        if (insert.query)
            return sql + QLatin1Char(' ') + EmitQuery(*insert.query);
        sql += QLatin1String(" VALUES ");
        for (size_t r = 0; r < insert.rows.size(); ++r) {
            if (r > 0)
                sql += QLatin1String(", ");
            sql += QLatin1Char('(');
            for (size_t i = 0; i < insert.rows[r].size(); ++i) {
                if (i > 0)
                    sql += QLatin1String(", ");
                sql += EmitExpr(*insert.rows[r][i]).text;
            }
            sql += QLatin1Char(')');
        }
        return sql;
    }

    QString EmitUpdate(const UpdateStmt& update) {
        QString sql = QLatin1String("UPDATE ") + TableName(update.table) + QLatin1String(" SET ");
        for (size_t i = 0; i < update.assignments.size(); ++i) {
            if (i > 0)
                sql += QLatin1String(", ");
            sql += QuoteName(update.assignments[i].column) + QLatin1String(" = ") +
                   EmitExpr(*update.assignments[i].value).text;
        }
        if (update.where)
            sql += QLatin1String(" WHERE ") + EmitExpr(*update.where).text;
        return sql;
    }

    // ---- definitions ----

    void EmitCreateTable(const CreateTableStmt& table, TranslatedStatement& out) {
        const QString& name = table.table.name;
        const bool temporary = name.startsWith(QLatin1Char('#'));
        out.objectName = name;
        const ColumnDef* identity = nullptr;
        QStringList primaryKey;
        int primaryKeys = 0;
        for (const ColumnDef& column : table.columns) {
            if (column.identity) {
                if (identity != nullptr)
                    throw Error(2744,
                                QStringLiteral("Multiple identity columns specified for table "
                                               "'%1'. Only one identity column per table is "
                                               "allowed.")
                                    .arg(name),
                                column.line);
                const bool exact = IsIntegerType(column.type.name) ||
                                   ((column.type.name == QLatin1String("decimal") ||
                                     column.type.name == QLatin1String("numeric")) &&
                                    column.type.scale <= 0);
                if (!exact)
                    throw Error(2749,
                                QStringLiteral("Identity column '%1' must be of data type int, "
                                               "bigint, smallint, tinyint, or decimal or numeric "
                                               "with a scale of 0, and constrained to be "
                                               "nonnullable.")
                                    .arg(column.name),
                                column.line);
                if (column.increment != 1)
                    throw Error(50000,
                                QStringLiteral("Identity column '%1': this engine numbers "
                                               "identities in steps of 1.")
                                    .arg(column.name),
                                column.line);
                identity = &column;
            }
            if (column.primaryKey) {
                ++primaryKeys;
                primaryKey = QStringList{column.name};
            }
        }
        for (const TableConstraint& constraint : table.constraints) {
            if (constraint.kind == TableConstraint::Kind::PrimaryKey) {
                ++primaryKeys;
                primaryKey = constraint.columns;
            }
        }
        if (primaryKeys > 1)
            throw Error(8110,
                        QStringLiteral("Cannot add multiple PRIMARY KEY constraints to table "
                                       "'%1'.")
                            .arg(name),
                        table.table.line);
        // The identity becomes SQLite's rowid and a key on it is that rowid. Every other key is
        // a unique index named as SQL Server names the constraint, so that a violation can
        // name it.
        const bool keyIsIdentity = identity != nullptr && primaryKey.size() == 1 &&
                                   primaryKey[0].compare(identity->name, Qt::CaseInsensitive) == 0;
        auto inPrimaryKey = [&](const QString& column) {
            return primaryKey.contains(column, Qt::CaseInsensitive);
        };
        auto generatedName = [&](bool primary, const QStringList& columns) {
            return (primary ? QStringLiteral("PK_") : QStringLiteral("UQ_")) + name +
                   QLatin1Char('_') + columns.join(QLatin1Char('_'));
        };
        std::vector<Key> keys;
        auto addKey = [&](const QString& declared, bool primary, const QStringList& columns,
                          const std::vector<bool>& descending) {
            const QString keyName = declared.isEmpty() ? generatedName(primary, columns) : declared;
            if (primary && keyIsIdentity)
                out.constraints.append({keyName, true});
            else
                keys.push_back({keyName, primary, columns, descending});
        };
        for (const ColumnDef& column : table.columns) {
            if (column.primaryKey)
                addKey(column.keyName, true, {column.name}, {false});
            if (column.unique)
                addKey(column.keyName, false, {column.name}, {false});
        }
        for (const TableConstraint& constraint : table.constraints) {
            if (constraint.kind != TableConstraint::Kind::Check)
                addKey(constraint.name, constraint.kind == TableConstraint::Kind::PrimaryKey,
                       constraint.columns, constraint.descending);
        }

        QStringList definitions;
        QStringList dateColumns;
        for (const ColumnDef& column : table.columns) {
            QString text = QuoteName(column.name) + QLatin1Char(' ');
            if (&column == identity) {
                text += QLatin1String("INTEGER PRIMARY KEY AUTOINCREMENT");
            } else {
                text += DeclaredType(column.type);
                if (IsDateType(column.type.name))
                    dateColumns << column.name;
                if (column.notNull || inPrimaryKey(column.name))
                    text += QLatin1String(" NOT NULL");
                if (column.defaultValue) {
                    const Sql value = EmitExpr(*column.defaultValue);
                    if (!value.constant)
                        throw Error(128,
                                    QStringLiteral("The name \"%1\" is not permitted in this "
                                                   "context. Valid expressions are constants, "
                                                   "constant expressions, and (in some contexts) "
                                                   "variables. Column names are not permitted.")
                                        .arg(column.name),
                                    column.line);
                    text += QLatin1String(" DEFAULT (") + value.text + QLatin1Char(')');
                }
            }
            for (const ExprPtr& check : column.checks)
                text += QLatin1String(" CHECK (") + EmitExpr(*check).text + QLatin1Char(')');
            definitions << text;
        }
        for (const TableConstraint& constraint : table.constraints) {
            if (constraint.kind != TableConstraint::Kind::Check)
                continue;
            QString text;
            if (!constraint.name.isEmpty())
                text +=
                    QLatin1String("CONSTRAINT ") + QuoteName(constraint.name) + QLatin1Char(' ');
            text += QLatin1String("CHECK (") + EmitExpr(*constraint.check).text + QLatin1Char(')');
            definitions << text;
        }
        out.sqlite =
            (temporary ? QLatin1String("CREATE TEMP TABLE ") : QLatin1String("CREATE TABLE ")) +
            TableName(table.table) + QLatin1String(" (") + definitions.join(QLatin1String(", ")) +
            QLatin1Char(')');

        const QString schema = SchemaPrefix(table.table);
        for (const Key& key : keys) {
            auto allowsNull = [&](const QString& column) {
                for (const ColumnDef& def : table.columns) {
                    if (def.name.compare(column, Qt::CaseInsensitive) == 0)
                        return !def.notNull && !inPrimaryKey(def.name);
                }
                return false;
            };
            QStringList columns;
            QStringList nullKey;
            QStringList nullable;
            for (qsizetype i = 0; i < key.columns.size(); ++i) {
                const QString column = QuoteName(key.columns[i]);
                columns << column + (key.descending[static_cast<size_t>(i)] ? QLatin1String(" DESC")
                                                                            : QLatin1String(""));
                if (allowsNull(key.columns[i])) {
                    nullable << column + QLatin1String(" IS NULL");
                    nullKey << QLatin1String("ifnull(") + column +
                                   QLatin1String(", X'') COLLATE ") +
                                   QLatin1String(ColumnCollation(table, key.columns[i]));
                } else {
                    nullKey << column;
                }
            }
            out.sqliteAfter << QLatin1String("CREATE UNIQUE INDEX ") + schema +
                                   QuoteName(key.name) + QLatin1String(" ON ") + QuoteName(name) +
                                   QLatin1String(" (") + columns.join(QLatin1String(", ")) +
                                   QLatin1Char(')');
            // NULL is a value of the key, as on SQL Server: one row may hold it.
            if (!nullable.isEmpty())
                out.sqliteAfter << QLatin1String("CREATE UNIQUE INDEX ") + schema +
                                       QuoteName(key.name + QLatin1String(kNullKeySuffix)) +
                                       QLatin1String(" ON ") + QuoteName(name) +
                                       QLatin1String(" (") + nullKey.join(QLatin1String(", ")) +
                                       QLatin1String(") WHERE ") +
                                       nullable.join(QLatin1String(" OR "));
            out.constraints.append({key.name, key.primary});
        }
        if (!dateColumns.isEmpty()) {
            // Dates may arrive as 'YYYY-MM-DD', 'YYYYMMDD' and the like; store them in the
            // canonical form so that text order is time order.
            QStringList checks;
            QStringList fixes;
            QStringList quoted;
            for (const QString& column : dateColumns) {
                checks << QLatin1String("tsql_dt_ok(new.") + QuoteName(column) + QLatin1Char(')');
                fixes << QuoteName(column) + QLatin1String(" = tsql_dt_fix(") + QuoteName(column) +
                             QLatin1Char(')');
                quoted << QuoteName(column);
            }
            const QString when = QLatin1String(" FOR EACH ROW WHEN NOT (") +
                                 checks.join(QLatin1String(" AND ")) + QLatin1String(") BEGIN ");
            const QString body = QLatin1String("UPDATE ") + QuoteName(name) +
                                 QLatin1String(" SET ") + fixes.join(QLatin1String(", ")) +
                                 QLatin1String(" WHERE rowid = new.rowid; END");
            const QString create = temporary ? QLatin1String("CREATE TEMP TRIGGER ")
                                             : QLatin1String("CREATE TRIGGER ");
            out.sqliteAfter << create + schema +
                                   QuoteName(QLatin1String("tsql_dt_") + name +
                                             QLatin1String("_insert")) +
                                   QLatin1String(" AFTER INSERT ON ") + QuoteName(name) + when +
                                   body;
            out.sqliteAfter << create + schema +
                                   QuoteName(QLatin1String("tsql_dt_") + name +
                                             QLatin1String("_update")) +
                                   QLatin1String(" AFTER UPDATE OF ") +
                                   quoted.join(QLatin1String(", ")) + QLatin1String(" ON ") +
                                   QuoteName(name) + when + body;
        }
        if (identity != nullptr && identity->seed != 1)
            out.sqliteAfter << QLatin1String("INSERT INTO ") +
                                   (temporary ? QStringLiteral("temp.") : schema) +
                                   QLatin1String("sqlite_sequence (name, seq) VALUES (") +
                                   QuoteString(name) + QLatin1String(", ") +
                                   QString::number(identity->seed - 1) + QLatin1Char(')');
    }

    QString EmitCreateIndex(const CreateIndexStmt& index) {
        QStringList columns;
        for (qsizetype i = 0; i < index.columns.size(); ++i)
            columns << QuoteName(index.columns[i]) + (index.descending[static_cast<size_t>(i)]
                                                          ? QLatin1String(" DESC")
                                                          : QLatin1String(""));
        return (index.unique ? QLatin1String("CREATE UNIQUE INDEX ")
                             : QLatin1String("CREATE INDEX ")) +
               SchemaPrefix(index.table) + QuoteName(index.name) + QLatin1String(" ON ") +
               QuoteName(index.table.name) + QLatin1String(" (") +
               columns.join(QLatin1String(", ")) + QLatin1Char(')');
    }

    // ---- expressions ----

    Sql EmitExpr(const Expr& e) {
        switch (e.kind) {
        case ExprKind::Null:
            return {QStringLiteral("NULL"), SqlType::Of(Kind::Null)};
        case ExprKind::Number:
            return EmitNumber(e);
        case ExprKind::String:
            return {QuoteString(e.text), SqlType::Text(static_cast<int>(e.text.size()))};
        case ExprKind::Binary: {
            QString hex = e.text;
            if (hex.size() % 2 != 0)
                hex.prepend(QLatin1Char('0'));
            return {QLatin1String("X'") + hex + QLatin1Char('\''), SqlType()};
        }
        case ExprKind::NamedParameter:
            named_ << e.text;
            return {QLatin1Char(':') + e.text, SqlType()};
        case ExprKind::PositionalParameter:
            return {QLatin1Char('?') + QString::number(++positional_), SqlType()};
        case ExprKind::SystemVariable:
            if (e.text == QLatin1String("@@IDENTITY"))
                return {QStringLiteral("last_insert_rowid()"), SqlType::Of(Kind::Int)};
            if (e.text == QLatin1String("@@ROWCOUNT"))
                return {QStringLiteral("changes()"), SqlType::Of(Kind::Int)};
            throw Error(137, QStringLiteral("Must declare the scalar variable \"%1\".").arg(e.text),
                        e.line);
        case ExprKind::Column: {
            Sql sql;
            sql.text = QuoteName(e.parts.last());
            if (e.parts.size() > 1)
                sql.text.prepend(Qualifier(e.parts.mid(0, e.parts.size() - 1), e.line) +
                                 QLatin1Char('.'));
            sql.column = true;
            sql.constant = false;
            return sql;
        }
        case ExprKind::Unary: {
            const Sql operand = EmitExpr(*e.args[0]);
            return {QLatin1Char('(') + e.text + operand.text + QLatin1Char(')'), operand.type,
                    false, operand.constant};
        }
        case ExprKind::Arithmetic:
            return EmitArithmetic(e);
        case ExprKind::Compare:
            return EmitCompare(e);
        case ExprKind::And:
        case ExprKind::Or: {
            const Sql left = EmitExpr(*e.args[0]);
            const Sql right = EmitExpr(*e.args[1]);
            return {QLatin1Char('(') + left.text +
                        (e.kind == ExprKind::And ? QLatin1String(" AND ") : QLatin1String(" OR ")) +
                        right.text + QLatin1Char(')'),
                    SqlType::Of(Kind::Int), false, left.constant && right.constant};
        }
        case ExprKind::Not: {
            const Sql operand = EmitExpr(*e.args[0]);
            return {QLatin1String("(NOT ") + operand.text + QLatin1Char(')'),
                    SqlType::Of(Kind::Int), false, operand.constant};
        }
        case ExprKind::IsNull: {
            const Sql operand = EmitExpr(*e.args[0]);
            return {QLatin1Char('(') + operand.text +
                        (e.negated ? QLatin1String(" IS NOT NULL)") : QLatin1String(" IS NULL)")),
                    SqlType::Of(Kind::Int), false, operand.constant};
        }
        case ExprKind::Like: {
            const Sql value = EmitExpr(*e.args[0]);
            const Sql pattern = EmitExpr(*e.args[1]);
            QString text = QLatin1Char('(') + value.text +
                           (e.negated ? QLatin1String(" NOT LIKE ") : QLatin1String(" LIKE ")) +
                           pattern.text;
            bool constant = value.constant && pattern.constant;
            if (e.args.size() > 2) {
                const Sql escape = EmitExpr(*e.args[2]);
                text += QLatin1String(" ESCAPE ") + escape.text;
                constant = constant && escape.constant;
            }
            return {text + QLatin1Char(')'), SqlType::Of(Kind::Int), false, constant};
        }
        case ExprKind::Between: {
            const Sql value = EmitExpr(*e.args[0]);
            const Sql low = EmitExpr(*e.args[1]);
            const Sql high = EmitExpr(*e.args[2]);
            return {QLatin1Char('(') + ComparisonOperand(value, low) +
                        (e.negated ? QLatin1String(" NOT BETWEEN ") : QLatin1String(" BETWEEN ")) +
                        low.text + QLatin1String(" AND ") + high.text + QLatin1Char(')'),
                    SqlType::Of(Kind::Int), false, value.constant && low.constant && high.constant};
        }
        case ExprKind::InList: {
            const Sql value = EmitExpr(*e.args[0]);
            QStringList items;
            bool constant = value.constant;
            SqlType itemType;
            for (size_t i = 1; i < e.args.size(); ++i) {
                const Sql item = EmitExpr(*e.args[i]);
                items << item.text;
                constant = constant && item.constant;
                if (itemType.kind == Kind::Unknown)
                    itemType = item.type;
            }
            return {QLatin1Char('(') + ComparisonOperand(value, {QString(), itemType}) +
                        (e.negated ? QLatin1String(" NOT IN (") : QLatin1String(" IN (")) +
                        items.join(QLatin1String(", ")) + QLatin1String("))"),
                    SqlType::Of(Kind::Int), false, constant};
        }
        case ExprKind::InQuery: {
            const Sql value = EmitExpr(*e.args[0]);
            return {QLatin1Char('(') + ComparisonOperand(value, {}) +
                        (e.negated ? QLatin1String(" NOT IN (") : QLatin1String(" IN (")) +
                        EmitQuery(*e.query) + QLatin1String("))"),
                    SqlType::Of(Kind::Int), false, false};
        }
        case ExprKind::Exists:
            return {QLatin1String("(EXISTS (") + EmitQuery(*e.query) + QLatin1String("))"),
                    SqlType::Of(Kind::Int), false, false};
        case ExprKind::Subquery:
            return {QLatin1Char('(') + EmitQuery(*e.query) + QLatin1Char(')'), SqlType(), false,
                    false};
        case ExprKind::CountStar:
            return {QStringLiteral("count(*)"), SqlType::Of(Kind::Int), false, false};
        case ExprKind::Function:
            return EmitFunction(e);
        case ExprKind::Cast: {
            const Sql value = EmitExpr(*e.args[0]);
            int style = -1;
            if (e.args.size() > 1) {
                const Expr& styleExpr = *e.args[1];
                bool ok = false;
                style = styleExpr.text.toInt(&ok);
                if (styleExpr.kind != ExprKind::Number || !ok)
                    throw Error(8116,
                                QStringLiteral("Argument data type is invalid for argument 3 of "
                                               "convert function."),
                                styleExpr.line);
            }
            return Convert(value, e.type, style, e.line);
        }
        case ExprKind::Case:
            return EmitCase(e);
        }
        return {};
    }

    static Sql EmitNumber(const Expr& e) {
        SqlType type = SqlType::Of(Kind::Int);
        if (e.text.contains(QLatin1Char('e')) || e.text.contains(QLatin1Char('E'))) {
            type = SqlType::Of(Kind::Float);
        } else if (e.text.contains(QLatin1Char('.'))) {
            type = SqlType::Of(Kind::Decimal);
            type.scale = static_cast<int>(e.text.size() - e.text.indexOf(QLatin1Char('.')) - 1);
        }
        QString text = e.text;
        if (text.startsWith(QLatin1String("-.")) || text.startsWith(QLatin1Char('.')))
            text.insert(text.indexOf(QLatin1Char('.')), QLatin1Char('0'));
        if (text.endsWith(QLatin1Char('.')))
            text += QLatin1Char('0');
        return {text, type};
    }

    // The left operand of a comparison: a plain column keeps its own collation, anything else
    // compares as SQL Server text (or datetime) does.
    static QString ComparisonOperand(const Sql& value, const Sql& other) {
        if (value.column || other.column || IsNumeric(value.type) || IsNumeric(other.type) ||
            value.type.kind == Kind::Null)
            return value.text;
        return QLatin1Char('(') + value.text + QLatin1String(") COLLATE ") +
               QLatin1String(CollationFor(value.type, other.type));
    }

    Sql EmitCompare(const Expr& e) {
        const Sql left = EmitExpr(*e.args[0]);
        const Sql right = EmitExpr(*e.args[1]);
        Sql result;
        result.type = SqlType::Of(Kind::Int);
        result.constant = left.constant && right.constant;
        result.text = QLatin1Char('(') + ComparisonOperand(left, right) + QLatin1Char(' ') +
                      e.text + QLatin1Char(' ') + right.text + QLatin1Char(')');
        if (e.text == QLatin1String("=")) {
            if (const QString range = PrefixRange(*e.args[0], right); !range.isEmpty())
                result.text = QLatin1Char('(') + range + QLatin1String(" AND ") + result.text +
                              QLatin1Char(')');
            else if (const QString other = PrefixRange(*e.args[1], left); !other.isEmpty())
                result.text = QLatin1Char('(') + other + QLatin1String(" AND ") + result.text +
                              QLatin1Char(')');
        }
        return result;
    }

    // SUBSTRING(col, 1, n) = <row-independent value> holds only for values of col that start
    // with that value, so the column's index can narrow the rows first. SUBSTRING accepts only
    // character data, and every text collation here orders a prefix before its extensions.
    QString PrefixRange(const Expr& side, const Sql& value) {
        if (side.kind != ExprKind::Function || side.userFunction ||
            side.text != QLatin1String("SUBSTRING") || side.args.size() != 3 || !value.constant)
            return QString();
        const Expr& column = *side.args[0];
        const Expr& start = *side.args[1];
        if (column.kind != ExprKind::Column || start.kind != ExprKind::Number ||
            start.text != QLatin1String("1") || side.args[2]->kind != ExprKind::Number)
            return QString();
        const QString name = EmitExpr(column).text;
        return QLatin1Char('(') + name + QLatin1String(" >= ") + value.text +
               QLatin1String(" AND ") + name + QLatin1String(" < (") + value.text +
               QLatin1String(" || char(1114111)))");
    }

    Sql EmitArithmetic(const Expr& e) {
        const Sql left = EmitExpr(*e.args[0]);
        const Sql right = EmitExpr(*e.args[1]);
        const bool constant = left.constant && right.constant;
        const QString& op = e.text;
        auto call = [&](const char* function, SqlType type) {
            return Sql{QLatin1String(function) + QLatin1Char('(') + left.text +
                           QLatin1String(", ") + right.text + QLatin1Char(')'),
                       type, false, constant};
        };
        auto native = [&](SqlType type) {
            return Sql{QLatin1Char('(') + left.text + QLatin1Char(' ') + op + QLatin1Char(' ') +
                           right.text + QLatin1Char(')'),
                       type, false, constant};
        };
        const bool numeric = (IsNumeric(left.type) || left.type.kind == Kind::Null) &&
                             (IsNumeric(right.type) || right.type.kind == Kind::Null);
        const bool text = (left.type.kind == Kind::Text || left.type.kind == Kind::Null) &&
                          (right.type.kind == Kind::Text || right.type.kind == Kind::Null);
        if (op == QLatin1String("+")) {
            if (numeric)
                return native(NumericResult(left.type, right.type));
            if (text) {
                const int length = left.type.length < 0 || right.type.length < 0
                                       ? -1
                                       : left.type.length + right.type.length;
                return Sql{QLatin1Char('(') + left.text + QLatin1String(" || ") + right.text +
                               QLatin1Char(')'),
                           SqlType::Text(length), false, constant};
            }
            if (left.type.kind == Kind::DateTime && IsNumeric(right.type))
                return Sql{QLatin1String("tsql_dateadd('day', ") + right.text +
                               QLatin1String(", ") + left.text + QLatin1Char(')'),
                           SqlType::Of(Kind::DateTime), false, constant};
            if (right.type.kind == Kind::DateTime && IsNumeric(left.type))
                return Sql{QLatin1String("tsql_dateadd('day', ") + left.text + QLatin1String(", ") +
                               right.text + QLatin1Char(')'),
                           SqlType::Of(Kind::DateTime), false, constant};
            return call("tsql_add", SqlType());
        }
        if (op == QLatin1String("-") && left.type.kind == Kind::DateTime && IsNumeric(right.type))
            return Sql{QLatin1String("tsql_dateadd('day', -(") + right.text + QLatin1String("), ") +
                           left.text + QLatin1Char(')'),
                       SqlType::Of(Kind::DateTime), false, constant};
        if (op == QLatin1String("&") || op == QLatin1String("|")) {
            if (numeric)
                return native(SqlType::Of(Kind::Int));
            return call(op == QLatin1String("&") ? "tsql_bitand" : "tsql_bitor",
                        SqlType::Of(Kind::Int));
        }
        if (op == QLatin1String("^"))
            return call("tsql_bitxor", SqlType::Of(Kind::Int));
        // Division by a literal other than zero cannot fail; anything else goes through the
        // runtime, which raises SQL Server's divide-by-zero error.
        const bool safeDivisor =
            e.args[1]->kind == ExprKind::Number && e.args[1]->text.toDouble() != 0.0;
        if (numeric && (op == QLatin1String("-") || op == QLatin1String("*") || safeDivisor))
            return native(NumericResult(left.type, right.type));
        const char* function = op == QLatin1String("-")   ? "tsql_sub"
                               : op == QLatin1String("*") ? "tsql_mul"
                               : op == QLatin1String("/") ? "tsql_div"
                                                          : "tsql_mod";
        return call(function, numeric ? NumericResult(left.type, right.type) : SqlType());
    }

    Sql EmitCase(const Expr& e) {
        QString sql = QStringLiteral("CASE");
        size_t i = 0;
        bool constant = true;
        if (e.hasBase) {
            const Sql base = EmitExpr(*e.args[0]);
            sql += QLatin1Char(' ') + WithCollation(base);
            constant = base.constant;
            i = 1;
        }
        SqlType type;
        const size_t pairs = (e.args.size() - i - (e.hasElse ? 1 : 0)) / 2;
        for (size_t k = 0; k < pairs; ++k, i += 2) {
            const Sql when = EmitExpr(*e.args[i]);
            const Sql then = EmitExpr(*e.args[i + 1]);
            sql += QLatin1String(" WHEN ") + when.text + QLatin1String(" THEN ") + then.text;
            constant = constant && when.constant && then.constant;
            if (type.kind == Kind::Unknown || type.kind == Kind::Null)
                type = then.type;
        }
        if (e.hasElse) {
            const Sql otherwise = EmitExpr(*e.args.back());
            sql += QLatin1String(" ELSE ") + otherwise.text;
            constant = constant && otherwise.constant;
            if (type.kind == Kind::Unknown || type.kind == Kind::Null)
                type = otherwise.type;
        }
        return {sql + QLatin1String(" END"), type, false, constant};
    }

    // CAST/CONVERT to a type; style -1 when not given.
    Sql Convert(const Sql& value, const TypeName& type, int style, int line) {
        const QString& name = type.name;
        auto call = [&](const QString& text, SqlType result) {
            return Sql{text, result, false, value.constant};
        };
        if (IsTextType(name)) {
            const bool fixed = name == QLatin1String("char") || name == QLatin1String("nchar");
            int length = type.length;
            if (name == QLatin1String("text") || name == QLatin1String("ntext") ||
                length == kMaxLength)
                length = -1;
            else if (length < 0)
                length = 30; // SQL Server's length for CAST and CONVERT without one
            return call(QStringLiteral("tsql_to_char(%1, %2, %3, %4, %5)")
                            .arg(value.text)
                            .arg(length)
                            .arg(style)
                            .arg(SourceCode(value.type))
                            .arg(fixed ? 1 : 0),
                        SqlType::Text(length, fixed));
        }
        if (IsIntegerType(name)) {
            if (value.type.kind == Kind::Int &&
                (name == QLatin1String("int") || name == QLatin1String("bigint")))
                return value;
            const int bits = name == QLatin1String("bigint")     ? 64
                             : name == QLatin1String("int")      ? 32
                             : name == QLatin1String("smallint") ? 16
                                                                 : 8;
            return call(QStringLiteral("tsql_to_int(%1, %2)").arg(value.text).arg(bits),
                        SqlType::Of(Kind::Int));
        }
        if (name == QLatin1String("bit"))
            return call(QStringLiteral("tsql_to_bit(%1)").arg(value.text), SqlType::Of(Kind::Bit));
        if (name == QLatin1String("decimal") || name == QLatin1String("numeric")) {
            const int precision = type.precision < 0 ? 18 : type.precision;
            const int scale = type.scale < 0 ? 0 : type.scale;
            if (precision < 1 || precision > 38 || scale > precision)
                throw Error(2750,
                            QStringLiteral("Column or parameter #1: Specified column precision "
                                           "%1 is greater than the maximum precision of 38.")
                                .arg(precision),
                            line);
            SqlType result = SqlType::Of(Kind::Decimal);
            result.scale = scale;
            return call(QStringLiteral("tsql_to_decimal(%1, %2, %3)")
                            .arg(value.text)
                            .arg(precision)
                            .arg(scale),
                        result);
        }
        if (name == QLatin1String("money") || name == QLatin1String("smallmoney"))
            return call(QStringLiteral("tsql_to_money(%1)").arg(value.text),
                        SqlType::Of(Kind::Money));
        if (name == QLatin1String("float") || name == QLatin1String("real")) {
            if (value.type.kind == Kind::Float)
                return value;
            return call(QStringLiteral("tsql_to_float(%1)").arg(value.text),
                        SqlType::Of(Kind::Float));
        }
        const bool small = name == QLatin1String("smalldatetime");
        if (value.type.kind == Kind::DateTime && !small)
            return value;
        return call(QStringLiteral("tsql_to_datetime(%1, %2, %3)")
                        .arg(value.text)
                        .arg(style)
                        .arg(small ? 1 : 0),
                    SqlType::Of(Kind::DateTime));
    }

    void RequireArguments(const Expr& e, size_t min, size_t max) {
        const size_t count = e.args.size();
        if (count >= min && count <= max)
            return;
        const QString name = e.text.toLower();
        if (min == max)
            throw Error(
                174, QStringLiteral("The %1 function requires %2 argument(s).").arg(name).arg(min),
                e.line);
        throw Error(189,
                    QStringLiteral("The %1 function requires %2 to %3 arguments.")
                        .arg(name)
                        .arg(min)
                        .arg(max),
                    e.line);
    }

    static QString DatePartArgument(const Expr& e) {
        const Expr& arg = *e.args[0];
        const QString function = e.text.toLower();
        const QString written = arg.parts.isEmpty() ? arg.text : arg.parts.first();
        std::optional<DatePart> part;
        if (arg.kind == ExprKind::Column && arg.parts.size() == 1)
            part = DatePartFromName(arg.parts.first().toStdString());
        if (!part || (*part == DatePart::Weekday && function != QLatin1String("datepart")) ||
            (*part == DatePart::Millisecond && function == QLatin1String("datediff")))
            throw Error(
                155, QStringLiteral("'%1' is not a recognized %2 option.").arg(written, function),
                arg.line);
        return QLatin1Char('\'') + QLatin1String(DatePartName(*part)) + QLatin1Char('\'');
    }

    Sql EmitFunction(const Expr& e) {
        if (e.userFunction) {
            QStringList args;
            for (const ExprPtr& arg : e.args)
                args << EmitExpr(*arg).text;
            // The storage side registers a database's native functions under this name.
            const QString sqlName = QLatin1String("udf_") + e.parts.last().toLower();
            userFunctions_.append({sqlName, e.parts.join(QLatin1Char('.'))});
            return {sqlName + QLatin1Char('(') + args.join(QLatin1String(", ")) + QLatin1Char(')'),
                    SqlType(), false, false};
        }
        const QString& name = e.text;
        std::vector<Sql> args;
        auto emitArgs = [&](size_t from) {
            for (size_t i = from; i < e.args.size(); ++i)
                args.push_back(EmitExpr(*e.args[i]));
        };
        auto joined = [&]() {
            QStringList texts;
            for (const Sql& arg : args)
                texts << arg.text;
            return texts.join(QLatin1String(", "));
        };
        auto allConstant = [&]() {
            for (const Sql& arg : args) {
                if (!arg.constant)
                    return false;
            }
            return true;
        };
        auto call = [&](const char* function, SqlType type) {
            return Sql{QLatin1String(function) + QLatin1Char('(') + joined() + QLatin1Char(')'),
                       type, false, allConstant()};
        };
        auto aggregate = [&](const char* function, std::optional<SqlType> type) {
            RequireArguments(e, 1, 1);
            emitArgs(0);
            return Sql{QLatin1String(function) + QLatin1Char('(') +
                           (e.distinct ? QLatin1String("DISTINCT ") : QLatin1String("")) +
                           args[0].text + QLatin1Char(')'),
                       type.value_or(args[0].type), false, false};
        };
        if (e.distinct && name != QLatin1String("COUNT") && name != QLatin1String("SUM") &&
            name != QLatin1String("AVG") && name != QLatin1String("MIN") &&
            name != QLatin1String("MAX"))
            throw Error(102, QStringLiteral("Incorrect syntax near 'DISTINCT'."), e.line);

        if (name == QLatin1String("GETDATE")) {
            RequireArguments(e, 0, 0);
            return {QStringLiteral("tsql_getdate()"), SqlType::Of(Kind::DateTime)};
        }
        if (name == QLatin1String("DATEDIFF") || name == QLatin1String("DATEADD")) {
            RequireArguments(e, 3, 3);
            const QString part = DatePartArgument(e);
            emitArgs(1);
            const bool diff = name == QLatin1String("DATEDIFF");
            return {QLatin1String(diff ? "tsql_datediff(" : "tsql_dateadd(") + part +
                        QLatin1String(", ") + joined() + QLatin1Char(')'),
                    SqlType::Of(diff ? Kind::Int : Kind::DateTime), false, allConstant()};
        }
        if (name == QLatin1String("DATEPART")) {
            RequireArguments(e, 2, 2);
            const QString part = DatePartArgument(e);
            emitArgs(1);
            return {QLatin1String("tsql_datepart(") + part + QLatin1String(", ") + joined() +
                        QLatin1Char(')'),
                    SqlType::Of(Kind::Int), false, allConstant()};
        }
        if (name == QLatin1String("YEAR") || name == QLatin1String("MONTH") ||
            name == QLatin1String("DAY")) {
            RequireArguments(e, 1, 1);
            emitArgs(0);
            return {QLatin1String("tsql_datepart('") + name.toLower() + QLatin1String("', ") +
                        args[0].text + QLatin1Char(')'),
                    SqlType::Of(Kind::Int), false, args[0].constant};
        }
        if (name == QLatin1String("ISNULL")) {
            RequireArguments(e, 2, 2);
            emitArgs(0);
            const SqlType& type = args[0].type;
            Sql replacement = args[1];
            // ISNULL has the type of its first argument: the replacement converts to it.
            const bool typed = type.kind != Kind::Unknown && type.kind != Kind::Null;
            const SqlType& other = args[1].type;
            const bool sameText =
                type.kind == Kind::Text && other.kind == Kind::Text &&
                (type.length < 0 ||
                 (other.length >= 0 &&
                  (type.fixed ? other.length == type.length : other.length <= type.length)));
            const bool sameOther = type.kind != Kind::Text && other.kind == type.kind;
            if (typed && other.kind != Kind::Null && !sameText && !sameOther)
                replacement = Convert(args[1], TypeNameOf(type), -1, e.line);
            return {QLatin1String("ifnull(") + args[0].text + QLatin1String(", ") +
                        replacement.text + QLatin1Char(')'),
                    typed ? type : args[1].type, false, allConstant()};
        }
        if (name == QLatin1String("COALESCE")) {
            if (e.args.size() < 2)
                throw Error(189, QStringLiteral("The coalesce function requires 2 to n arguments."),
                            e.line);
            emitArgs(0);
            SqlType type;
            for (const Sql& arg : args) {
                if (type.kind == Kind::Unknown || type.kind == Kind::Null)
                    type = arg.type;
            }
            return call("coalesce", type);
        }
        if (name == QLatin1String("NULLIF")) {
            RequireArguments(e, 2, 2);
            emitArgs(0);
            return call("nullif", args[0].type);
        }
        if (name == QLatin1String("SUBSTRING")) {
            RequireArguments(e, 3, 3);
            emitArgs(0);
            const int length = e.args[2]->kind == ExprKind::Number ? e.args[2]->text.toInt() : -1;
            return call("tsql_substring", SqlType::Text(length));
        }
        if (name == QLatin1String("LEFT") || name == QLatin1String("RIGHT")) {
            RequireArguments(e, 2, 2);
            emitArgs(0);
            const int length = e.args[1]->kind == ExprKind::Number ? e.args[1]->text.toInt() : -1;
            return call(name == QLatin1String("LEFT") ? "tsql_left" : "tsql_right",
                        SqlType::Text(length));
        }
        if (name == QLatin1String("LEN")) {
            RequireArguments(e, 1, 1);
            emitArgs(0);
            return call("tsql_len", SqlType::Of(Kind::Int));
        }
        if (name == QLatin1String("CHAR")) {
            RequireArguments(e, 1, 1);
            emitArgs(0);
            return call("tsql_char", SqlType::Text(1, true));
        }
        if (name == QLatin1String("NCHAR")) {
            RequireArguments(e, 1, 1);
            emitArgs(0);
            return call("char", SqlType::Text(1, true));
        }
        if (name == QLatin1String("UNICODE")) {
            RequireArguments(e, 1, 1);
            emitArgs(0);
            return call("unicode", SqlType::Of(Kind::Int));
        }
        if (name == QLatin1String("LTRIM") || name == QLatin1String("RTRIM")) {
            RequireArguments(e, 1, 1);
            emitArgs(0);
            return {QLatin1String(name == QLatin1String("LTRIM") ? "ltrim(" : "rtrim(") +
                        args[0].text + QLatin1String(", ' ')"),
                    SqlType::Text(args[0].type.kind == Kind::Text ? args[0].type.length : -1),
                    false, args[0].constant};
        }
        if (name == QLatin1String("UPPER") || name == QLatin1String("LOWER")) {
            RequireArguments(e, 1, 1);
            emitArgs(0);
            return call(name == QLatin1String("UPPER") ? "tsql_upper" : "tsql_lower",
                        SqlType::Text(args[0].type.kind == Kind::Text ? args[0].type.length : -1));
        }
        if (name == QLatin1String("REPLACE")) {
            RequireArguments(e, 3, 3);
            emitArgs(0);
            return call("tsql_replace", SqlType::Text());
        }
        if (name == QLatin1String("CHARINDEX")) {
            RequireArguments(e, 2, 3);
            emitArgs(0);
            return call("tsql_charindex", SqlType::Of(Kind::Int));
        }
        if (name == QLatin1String("REPLICATE")) {
            RequireArguments(e, 2, 2);
            emitArgs(0);
            return call("tsql_replicate", SqlType::Text());
        }
        if (name == QLatin1String("SPACE")) {
            RequireArguments(e, 1, 1);
            emitArgs(0);
            return {QLatin1String("tsql_replicate(' ', ") + args[0].text + QLatin1Char(')'),
                    SqlType::Text(), false, args[0].constant};
        }
        if (name == QLatin1String("ABS")) {
            RequireArguments(e, 1, 1);
            emitArgs(0);
            return call("abs", args[0].type);
        }
        if (name == QLatin1String("ROUND")) {
            RequireArguments(e, 2, 3);
            emitArgs(0);
            return call("tsql_round", args[0].type);
        }
        if (name == QLatin1String("FLOOR") || name == QLatin1String("CEILING")) {
            RequireArguments(e, 1, 1);
            emitArgs(0);
            return call(name == QLatin1String("FLOOR") ? "tsql_floor" : "tsql_ceiling",
                        args[0].type);
        }
        if (name == QLatin1String("SCOPE_IDENTITY")) {
            RequireArguments(e, 0, 0);
            return {QStringLiteral("last_insert_rowid()"), SqlType::Of(Kind::Int), false, false};
        }
        if (name == QLatin1String("COUNT"))
            return aggregate("count", SqlType::Of(Kind::Int));
        if (name == QLatin1String("SUM") || name == QLatin1String("MAX") ||
            name == QLatin1String("MIN") || name == QLatin1String("AVG")) {
            const char* function = name == QLatin1String("SUM")   ? "sum"
                                   : name == QLatin1String("MAX") ? "max"
                                   : name == QLatin1String("MIN") ? "min"
                                                                  : "tsql_avg";
            return aggregate(function, std::nullopt);
        }
        throw Error(195,
                    QStringLiteral("'%1' is not a recognized built-in function name.")
                        .arg(e.parts.isEmpty() ? e.text : e.parts.last()),
                    e.line);
    }

    int positional_ = 0;
    QSet<QString> named_;
    QList<QPair<QString, QString>> userFunctions_;
};

} // namespace

TranslatedStatement EmitStatement(const Statement& statement) {
    return Emitter().Emit(statement);
}

} // namespace kelvo::engine::tsql
