// Password members: a nested evaluator that holds a secret only in protected form, either
// reversibly encrypted (CryptBlock) or as a salted one-way form (IrreversiblePassword). The
// concrete member classes supply the key material. Instructions "SetDefaults", "Set <string>",
// "Crypt <hex string>"; queries "?", "%", "*", "Crypt".
#pragma once

#include "foundation/Exceptions.h"
#include "ssh2/tallowin/evaluator/Evaluator.h"
#include "foundation/CryptBlock.h"
#include "ssh2/tallowin/support/IrreversiblePassword.h"

class InputParser;

class PasswordEvaluator : public Evaluator {
public:
    std::u16string Summary() const override;
    void SetDefaults(bool deep) override;
    bool IsDefault() const override;
    void ProcessInstruction(const std::u16string& instruction, RootEvaluator& root) override;
    void ProcessQuery(const std::u16string& query, RootEvaluator& root, const std::u16string& memberPath,
                      const std::u16string& indent, ExpressionResult& result) override;

    // Page operations: the password is edited in its dialog; modes 1 and 2 reset it to "not set".
    void RefreshControls(INT mode) override;
    void OnLoadDefaults(UINT notifyCode) override;
    bool HasOwnWindow() const override;

    // Protects a plaintext given in the member's code page; failures raise their own exception.
    virtual void SetPlaintext(const BYTE* bytes, DWORD count) = 0;
    // Stores the bytes whatever they are; true when they are an acceptable stored form.
    virtual bool SetCiphertext(const BYTE* bytes, DWORD count) = 0;
    virtual const BYTE* CiphertextData() const = 0;
    virtual DWORD CiphertextSize() const = 0;

    UINT CodePage() const { return m_codePage; }

protected:
    explicit PasswordEvaluator(UINT codePage) : m_codePage(codePage) {}
    // Raises WException when the code pages differ.
    void CheckCopyableFrom(const PasswordEvaluator& other) const;

private:
    virtual datavect<BYTE>& StoredBytes() = 0;
    const datavect<BYTE>& StoredBytes() const { return const_cast<PasswordEvaluator*>(this)->StoredBytes(); }
    std::u16string StoredHex() const;
    void SetFromCrypt(const std::u16string& hex, const InputParser& parser);

    // The verbs of the instruction and query tables.
    void SetDefaultsInstruction(InputParser& parser, RootEvaluator& root);
    void SetInstruction(InputParser& parser, RootEvaluator& root);
    void CryptInstruction(InputParser& parser, RootEvaluator& root);
    std::u16string HelpQuery(const std::u16string& indent) const;
    std::u16string ScriptQuery(const std::u16string& indent) const;
    std::u16string ChangesQuery(const std::u16string& indent) const;
    std::u16string CryptQuery(const std::u16string& indent) const;

    UINT m_codePage;
};

class CryptBlockError : public TException {
public:
    explicit CryptBlockError(const widestring& message) : TException(message) {}
};

class IrreversiblePasswordError : public TException {
public:
    explicit IrreversiblePasswordError(const widestring& message) : TException(message) {}
};

class ReversiblePasswordEvaluator : public PasswordEvaluator, public CryptBlock {
public:
    std::u16string TypeName() const override;
    void SetPlaintext(const BYTE* bytes, DWORD count) override;
    // True for an empty form or one that decrypts under the member's keys.
    bool SetCiphertext(const BYTE* bytes, DWORD count) override;
    const BYTE* CiphertextData() const override;
    DWORD CiphertextSize() const override;

    // Copies the stored form; WException when the code pages differ.
    ReversiblePasswordEvaluator& operator=(const ReversiblePasswordEvaluator& other);

protected:
    explicit ReversiblePasswordEvaluator(UINT codePage) : PasswordEvaluator(codePage) {}
    // A fresh evaluator part with the source's code page and stored form.
    ReversiblePasswordEvaluator(const ReversiblePasswordEvaluator& other);

private:
    datavect<BYTE>& StoredBytes() override { return encrypted; }
};

class IrreversiblePasswordEvaluator : public PasswordEvaluator, public IrreversiblePassword {
public:
    std::u16string TypeName() const override;
    void SetPlaintext(const BYTE* bytes, DWORD count) override;
    // True for 0 or 36 bytes.
    bool SetCiphertext(const BYTE* bytes, DWORD count) override;
    const BYTE* CiphertextData() const override;
    DWORD CiphertextSize() const override;

    IrreversiblePasswordEvaluator& operator=(const IrreversiblePasswordEvaluator& other);

protected:
    explicit IrreversiblePasswordEvaluator(UINT codePage) : PasswordEvaluator(codePage) {}
    // A fresh evaluator part with the source's code page and stored form.
    IrreversiblePasswordEvaluator(const IrreversiblePasswordEvaluator& other);

private:
    datavect<BYTE>& StoredBytes() override { return buffer; }
};
