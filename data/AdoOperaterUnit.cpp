#include "data/AdoOperaterUnit.h"

TAdoOperater::TAdoOperater() : adoAQ_(std::make_unique<TAdoAQ>()) {
    AdoAQ = adoAQ_.get();
    AdoAQ->ConnectLoginDB();
}

TAdoOperater::~TAdoOperater() = default;
