// AccountPasswordEvaluator: a virtual account's password, kept only in its salted one-way form
// (36 bytes, or none) under the settings key of account passwords, the key with which the
// server checks them.
#pragma once

#include "ssh2/tallowin/evaluator/PasswordEvaluator.h"

class AccountPasswordEvaluator : public IrreversiblePasswordEvaluator {
public:
    // Code page 65001, no password.
    AccountPasswordEvaluator();
    // A fresh evaluator with the source's failure word and stored form.
    AccountPasswordEvaluator(const AccountPasswordEvaluator& other);
    ~AccountPasswordEvaluator() override;

    // Takes the source's failure word, then its stored form; WException when the code pages differ.
    AccountPasswordEvaluator& operator=(const AccountPasswordEvaluator& other);

    const BYTE* Key() const override;
};
