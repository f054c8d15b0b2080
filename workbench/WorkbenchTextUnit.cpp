#include "workbench/WorkbenchTextUnit.h"

#include "shell/core/TextCodec.h"

namespace {
const QChar CR = QLatin1Char('\r');
const QString PlanFinished = QStringLiteral("已完成");
} // namespace

QString CustomerMemoBoxText(const QString& customerMemo, const QString& latestMemoDate,
                            const QString& latestMemo) {
    return customerMemo + CR + QString(30, QLatin1Char('-')) + CR + QStringLiteral("最近备注：") +
           latestMemoDate + CR + latestMemo;
}

QString PlanMemoBoxText(const QString& finishedState, const QString& finishMemo,
                        const QString& planInfo) {
    if (finishedState == PlanFinished && !finishMemo.isEmpty())
        return finishMemo + CR + CR + QString(31, QLatin1Char('-')) + CR + planInfo;
    return planInfo;
}

bool SearchesWhileTyping(const QString& loginServer) {
    return loginServer == QLatin1String(".") || loginServer == QLatin1String("localhost");
}

bool IsSearchTextTooShort(const QString& trimmedText) {
    return GbByteLength(trimmedText) < 2;
}

QString CustomerSearchPattern(const QString& text) {
    QString pattern = text.trimmed();
    pattern.replace(QLatin1Char(' '), QLatin1Char('%'));
    return pattern;
}
