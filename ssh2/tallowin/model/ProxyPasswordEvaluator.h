// ProxyPasswordEvaluator: the password of a proxy profile, held only in its CryptBlock form
// under the settings keys of proxy passwords, which are the same for every profile and file.
#pragma once

#include "ssh2/tallowin/evaluator/PasswordEvaluator.h"

class ProxyPasswordEvaluator : public ReversiblePasswordEvaluator {
public:
    // Code page 65001, no password.
    ProxyPasswordEvaluator();
    ProxyPasswordEvaluator(const ProxyPasswordEvaluator& other);
    ~ProxyPasswordEvaluator() override;

    ProxyPasswordEvaluator& operator=(const ProxyPasswordEvaluator& other) = default;

    const BYTE* CipherKey() const override;
    const BYTE* MacKey() const override;
};
