#include "customers/CustomerVocabularyUnit.h"

namespace {

constexpr int kNoneIndex = 5;

} // namespace

const QStringList& ForcastTypeCaptions() {
    static const QStringList captions{QStringLiteral("销售Q7"), QStringLiteral("销售R5"),
                                      QStringLiteral("服务"),   QStringLiteral("实施"),
                                      QStringLiteral("开发"),   QStringLiteral("无")};
    return captions;
}

QString ForcastTypeNameOfIndex(int index) {
    if (index < 0 || index >= kNoneIndex)
        return {};
    return ForcastTypeCaptions().at(index);
}

int ForcastTypeIndexOf(const QString& forcastTypeName) {
    for (int i = 0; i < kNoneIndex; ++i)
        if (ForcastTypeCaptions().at(i).compare(forcastTypeName, Qt::CaseInsensitive) == 0)
            return i;
    return kNoneIndex;
}
