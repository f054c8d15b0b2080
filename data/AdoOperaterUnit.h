#pragma once

#include "data/AdoAQUnit.h"

#include <memory>

// Base of the data operations that keep their own connection, opened with the login settings.
class TAdoOperater {
public:
    TAdoOperater();
    virtual ~TAdoOperater();
    TAdoOperater(const TAdoOperater&) = delete;
    TAdoOperater& operator=(const TAdoOperater&) = delete;

    TAdoAQ* AdoAQ = nullptr;

private:
    std::unique_ptr<TAdoAQ> adoAQ_;
};
