#include "tests/engine/checker/QueryModel.h"

#include <algorithm>
#include <functional>

namespace kelvo::checker {
namespace {

const QStringList kCustomer{QStringLiteral("cus")};
const QStringList kUser{QStringLiteral("user")};
const QStringList kPlan{QStringLiteral("plan")};
const QStringList kCode{QStringLiteral("cus"), QStringLiteral("user")};

Column C(const char* name, Type type, const QStringList& domains = {}) {
    return {QString::fromLatin1(name), type, domains};
}

void CollectNodes(Node& node, std::vector<Node*>& out) {
    out.push_back(&node);
    for (Node& kid : node.kids)
        CollectNodes(kid, out);
}

void CollectNodes(Query& query, std::vector<Node*>& out) {
    for (Item& item : query.items)
        CollectNodes(item.expr, out);
    if (query.where)
        CollectNodes(*query.where, out);
    if (query.having)
        CollectNodes(*query.having, out);
    for (Join& join : query.joins) {
        if (join.on)
            CollectNodes(*join.on, out);
        if (join.source.derived)
            CollectNodes(*join.source.derived, out);
    }
    if (query.from.derived)
        CollectNodes(*query.from.derived, out);
}

// A deep copy: derived tables are shared pointers.
Query Copy(const Query& query) {
    Query copy = query;
    if (copy.from.derived)
        copy.from.derived = std::make_shared<Query>(Copy(*copy.from.derived));
    for (Join& join : copy.joins) {
        if (join.source.derived)
            join.source.derived = std::make_shared<Query>(Copy(*join.source.derived));
    }
    return copy;
}

} // namespace

QString Folded(const QString& text) {
    QString out;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(u - 0xFF01 + 0x21);
        else if (u == 0x3000)
            c = QLatin1Char(' ');
        out += c.toCaseFolded();
    }
    while (out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    return out;
}

std::uint64_t Rng::Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

QString Node::Render() const {
    QString out;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == QLatin1Char('$') && i + 1 < format.size() && format[i + 1].isDigit()) {
            out += kids.at(static_cast<size_t>(format[i + 1].digitValue())).Render();
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

bool Query::Grouped() const {
    return !groupBy.empty();
}

QString Query::RenderOrder() const {
    QStringList keys;
    for (const OrderKey& key : order) {
        const Item& item = items.at(static_cast<size_t>(key.item));
        keys << (key.byExpression ? item.expr.Render() : item.alias) +
                    (key.descending ? QStringLiteral(" DESC") : QString());
    }
    keys << tieBreakers;
    return keys.isEmpty() ? QString()
                          : QStringLiteral(" ORDER BY ") + keys.join(QStringLiteral(", "));
}

QString Query::Render() const {
    auto source = [](const Source& s) {
        return s.derived ? QLatin1Char('(') + s.derived->Render() + QStringLiteral(") ") + s.alias
                         : s.table + QLatin1Char(' ') + s.alias;
    };
    QString sql = QStringLiteral("SELECT ");
    if (distinct)
        sql += QStringLiteral("DISTINCT ");
    if (top >= 0)
        sql += QStringLiteral("TOP %1 ").arg(top);
    QStringList columns;
    for (const Item& item : items)
        columns << item.expr.Render() + QStringLiteral(" AS ") + item.alias;
    sql += columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + source(from);
    static const char* const kinds[] = {" JOIN ", " LEFT JOIN ", " RIGHT JOIN ", " FULL JOIN ",
                                        " CROSS JOIN "};
    for (const Join& join : joins) {
        sql += QLatin1String(kinds[static_cast<int>(join.kind)]) + source(join.source);
        if (join.on)
            sql += QStringLiteral(" ON ") + join.on->Render();
    }
    if (where)
        sql += QStringLiteral(" WHERE ") + where->Render();
    if (!groupBy.empty()) {
        QStringList keys;
        for (const Node& key : groupBy)
            keys << key.Render();
        sql += QStringLiteral(" GROUP BY ") + keys.join(QStringLiteral(", "));
    }
    if (having)
        sql += QStringLiteral(" HAVING ") + having->Render();
    return sql + RenderOrder();
}

const std::vector<Table>& Tables() {
    static const std::vector<Table> tables = {
        {QStringLiteral("Bs_Customer"),
         {C("AutoId", Type::Int), C("cCusCode", Type::Text, kCustomer), C("cCusName", Type::Text),
          C("cCusFullName", Type::Text), C("cCreatePsn", Type::Text, kUser),
          C("dCreateDate", Type::Date), C("mForcastMoney", Type::Money),
          C("cForcastMonth", Type::Text), C("cCusState", Type::Text), C("iFzSalerId", Type::Int)},
         {QStringLiteral("AutoId")}},
        {QStringLiteral("CRM_BusinessOpportunity"),
         {C("AutoId", Type::Int), C("cBusOppCode", Type::Text),
          C("cCusCode", Type::Text, kCustomer), C("cBusOppState", Type::Text),
          C("mForcastMoney", Type::Money), C("cForcastMonth", Type::Text),
          C("cCreatePsnCode", Type::Text, kUser), C("dEditDate", Type::Date)},
         {QStringLiteral("AutoId")}},
        {QStringLiteral("Bs_User"),
         {C("cUserCode", Type::Text, kUser), C("cUserName", Type::Text),
          C("cRoleName", Type::Text)},
         {QStringLiteral("cUserCode")}},
        {QStringLiteral("Bs_UserCustomer"),
         {C("cUserCode", Type::Text, kUser), C("cCusCode", Type::Text, kCustomer)},
         {QStringLiteral("cUserCode"), QStringLiteral("cCusCode")}},
        {QStringLiteral("BS_UserPower"),
         {C("cUserCode", Type::Text, kUser), C("cPowerCode", Type::Text)},
         {QStringLiteral("cUserCode"), QStringLiteral("cPowerCode")}},
        {QStringLiteral("CRM_CustomerMemo"),
         {C("AutoId", Type::Int), C("cCusCode", Type::Text, kCustomer),
          C("cCusMemoTitle", Type::Text), C("cCreatePsn", Type::Text, kUser),
          C("dCreateDate", Type::Date), C("cPlanMemoAutoId", Type::Text, kPlan)},
         {QStringLiteral("AutoId")}},
        {QStringLiteral("CRM_PlanMemo"),
         {C("AutoId", Type::Int), C("cPlanCode", Type::Text), C("cCusCode", Type::Text, kCustomer),
          C("dPlanDate", Type::Date), C("cPlanTitle", Type::Text),
          C("cCreatePsn", Type::Text, kUser), C("bFinished", Type::Int),
          C("cFinishPsn", Type::Text, kUser), C("dFinishDate", Type::Date),
          C("dCreateDate", Type::Date)},
         {QStringLiteral("AutoId")}},
        {QStringLiteral("Chk_Code"),
         {C("AutoId", Type::Int), C("cCode", Type::Text, kCode), C("cNote", Type::Text),
          C("iRank", Type::Int), C("dMark", Type::Date), C("cPlanId", Type::Text, kPlan)},
         {QStringLiteral("AutoId")}},
    };
    return tables;
}

const Table* FindTable(const QString& name) {
    for (const Table& table : Tables()) {
        if (table.name == name)
            return &table;
    }
    return nullptr;
}

Scope ScopeOf(const Query& query, size_t joins) {
    Scope scope;
    auto add = [&scope](const Source& source) {
        for (const Column& column : ColumnsOf(source))
            scope.columns.emplace_back(source.alias, column);
    };
    add(query.from);
    for (size_t i = 0; i < joins && i < query.joins.size(); ++i)
        add(query.joins[i].source);
    return scope;
}

std::vector<Column> ColumnsOf(const Source& source) {
    if (!source.derived) {
        const Table* table = FindTable(source.table);
        return table ? table->columns : std::vector<Column>{};
    }
    std::vector<Column> columns;
    for (const Item& item : source.derived->items) {
        Column column{item.alias, item.expr.type, {}, item.expr.ambiguous};
        // A plain key column keeps its kind, so that joins can use it.
        const QString text = item.expr.Render();
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        if (item.expr.kids.empty() && dot > 0) {
            for (const auto& [alias, c] :
                 ScopeOf(*source.derived, source.derived->joins.size()).columns) {
                if (alias + QLatin1Char('.') + c.name == text)
                    column.domains = c.domains;
            }
        }
        columns.push_back(column);
    }
    return columns;
}

std::vector<Query> Smaller(const Query& query) {
    std::vector<Query> out;
    auto add = [&](const std::function<void(Query&)>& change) {
        Query copy = Copy(query);
        change(copy);
        out.push_back(std::move(copy));
    };
    for (size_t j = query.joins.size(); j-- > 0;) {
        add([j](Query& q) { q.joins.erase(q.joins.begin() + static_cast<std::ptrdiff_t>(j)); });
        if (query.joins[j].kind != JoinKind::Inner && query.joins[j].on)
            add([j](Query& q) { q.joins[j].kind = JoinKind::Inner; });
    }
    if (query.where)
        add([](Query& q) { q.where.reset(); });
    if (query.having)
        add([](Query& q) { q.having.reset(); });
    if (query.top >= 0)
        add([](Query& q) {
            q.top = -1;
            q.tieBreakers.clear();
        });
    if (query.distinct)
        add([](Query& q) { q.distinct = false; });
    for (size_t k = 0; k < query.order.size(); ++k)
        add([k](Query& q) { q.order.erase(q.order.begin() + static_cast<std::ptrdiff_t>(k)); });
    for (size_t i = 0; query.items.size() > 1 && i < query.items.size(); ++i) {
        add([i](Query& q) {
            q.items.erase(q.items.begin() + static_cast<std::ptrdiff_t>(i));
            std::erase_if(q.order,
                          [i](const OrderKey& k) { return k.item == static_cast<int>(i); });
            for (OrderKey& k : q.order) {
                if (k.item > static_cast<int>(i))
                    --k.item;
            }
            for (size_t n = 0; n < q.items.size(); ++n)
                q.items[n].alias = QStringLiteral("c%1").arg(n);
        });
    }
    for (size_t g = 0; g < query.groupBy.size(); ++g)
        add([g](Query& q) { q.groupBy.erase(q.groupBy.begin() + static_cast<std::ptrdiff_t>(g)); });
    // Each expression replaced by one of its parts of the same type.
    Query counted = Copy(query);
    std::vector<Node*> nodes;
    CollectNodes(counted, nodes);
    for (size_t n = 0; n < nodes.size(); ++n) {
        for (size_t k = 0; k < nodes[n]->kids.size(); ++k) {
            if (nodes[n]->kids[k].type != nodes[n]->type)
                continue;
            add([n, k](Query& q) {
                std::vector<Node*> mine;
                CollectNodes(q, mine);
                Node part = mine[n]->kids[k];
                *mine[n] = part;
            });
        }
    }
    for (Source* source : {&counted.from}) {
        if (source->derived && source->derived->where)
            add([](Query& q) { q.from.derived->where.reset(); });
    }
    return out;
}

std::vector<Node> Smaller(const Node& node) {
    std::vector<Node> out;
    for (const Node& kid : node.kids) {
        if (kid.type == node.type)
            out.push_back(kid);
    }
    return out;
}

} // namespace kelvo::checker
