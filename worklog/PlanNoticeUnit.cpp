#include "worklog/PlanNoticeUnit.h"

TPlanNotice& TPlanNotice::Instance() {
    static TPlanNotice notice;
    return notice;
}
