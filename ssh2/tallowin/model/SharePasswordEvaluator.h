// SharePasswordEvaluator: the password of a share mapping, held only in its CryptBlock form under
// the settings keys of share passwords, which are the same for every share and file. Both of its byte
// vectors overwrite what they give up with random bytes, as every CryptBlock's.
#pragma once

#include "ssh2/tallowin/evaluator/PasswordEvaluator.h"

class SharePasswordEvaluator : public ReversiblePasswordEvaluator {
public:
    // Code page 65001, no password.
    SharePasswordEvaluator();
    SharePasswordEvaluator(const SharePasswordEvaluator& other);
    ~SharePasswordEvaluator() override;

    // Takes the source's failure word, then its stored form; WException when the code pages differ.
    SharePasswordEvaluator& operator=(const SharePasswordEvaluator& other);

    const BYTE* CipherKey() const override;
    const BYTE* MacKey() const override;
};
