#include "engine/NativeFunctions.h"

#include "engine/pinyin/Pinyin.h"

#include <sqlite3.h>

namespace kelvo::engine {
namespace {

// dbo.KELVO_Fn_GetPy(text): every Chinese character replaced by its pinyin initial.
void GetPy(sqlite3_context* context, int, sqlite3_value** argv) {
    sqlite3_value* argument = argv[0];
    if (sqlite3_value_type(argument) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argument));
    const int size = sqlite3_value_bytes(argument);
    bool ascii = true;
    for (int i = 0; i < size && ascii; ++i)
        ascii = static_cast<unsigned char>(text[i]) < 0x80;
    if (ascii) {
        sqlite3_result_text(context, text, size, SQLITE_TRANSIENT);
        return;
    }
    const QByteArray result = PinyinInitials(QString::fromUtf8(text, size)).toUtf8();
    sqlite3_result_text64(context, result.constData(), static_cast<sqlite3_uint64>(result.size()),
                          SQLITE_TRANSIENT, SQLITE_UTF8);
}

struct NativeFunction {
    const char* name; // lower case, without owner
    int arguments;
    void (*body)(sqlite3_context*, int, sqlite3_value**);
};

constexpr NativeFunction kFunctions[] = {
    {"kelvo_fn_getpy", 1, GetPy},
};

const NativeFunction* Lookup(const QString& name) {
    for (const NativeFunction& function : kFunctions) {
        if (name.compare(QLatin1String(function.name), Qt::CaseInsensitive) == 0)
            return &function;
    }
    return nullptr;
}

} // namespace

bool HasNativeFunction(const QString& name) {
    return Lookup(name) != nullptr;
}

void RegisterNativeFunction(sqlite3* db, const QString& name) {
    const NativeFunction* function = Lookup(name);
    if (function == nullptr)
        return;
    const QByteArray sqlName = "udf_" + QByteArray(function->name);
    sqlite3_create_function_v2(db, sqlName.constData(), function->arguments,
                               SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, function->body, nullptr,
                               nullptr, nullptr);
}

} // namespace kelvo::engine
