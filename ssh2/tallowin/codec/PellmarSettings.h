// PellmarSettings: the settings file container. It owns one settings tree, reads it from a file
// and writes it to one, and reports the last failure as a status text, or by throwing
// PellmarCfgException when it was built to throw. A failed operation leaves the tree as it was,
// except a take-over whose copy failed part-way: the tree is then undefined until a take-over
// succeeds, and the container neither encodes it nor hands it out.
#pragma once

#include "foundation/KvLibPath.h"
#include "ssh2/tallowin/evaluator/RootEvaluator.h"
#include "ssh2/tallowin/model/SettingsRoot.h"

#include <cryptopp/cryptlib.h>

#include <optional>
#include <string>

class PellmarSettings {
public:
    explicit PellmarSettings(bool throwOnError);
    PellmarSettings(const PellmarSettings&) = delete;
    PellmarSettings& operator=(const PellmarSettings&) = delete;

    // True when the file was read and decoded and its settings taken over.
    bool Load(const KvLib::WindowsPath& path);
    // True when the whole file was written; see WriteSettingsFile for how it is replaced.
    bool Save(const KvLib::WindowsPath& path);
    // Refused with "cannot encode undefined settings data" while the tree is undefined.
    bool Encode(CryptoPP::BufferedTransformation& out);
    // The tree changes only when the whole input was read.
    bool Decode(CryptoPP::BufferedTransformation& in);

    // True when every check passes; the first failed check throws PellmarCfgException with its
    // message when throwOnError or the container's throw flag is set. The status is not changed.
    bool Validate(const SettingsRoot& tree, bool throwOnError) const;
    // The checks of one group or account against the tree's proxy profiles, as Validate.
    bool ValidateGroup(const SettingsRoot& tree, const Group& group, bool throwOnError) const;
    bool ValidateAccount(const SettingsRoot& tree, const Account& account, bool throwOnError) const;

    // The container's tree copied into a working tree; false, copying nothing, while it is undefined.
    bool GetSettings(SettingsRoot& working) const;
    // A validated working tree copied back; false, copying nothing, when validation refuses it.
    bool SetSettings(const SettingsRoot& working);

    const SettingsRoot& Settings() const { return m_settings; }
    const std::u16string& Status() const { return m_status; }

private:
    void ClearWithClauses();
    // Copies tree into the container's tree; a copy that fails part-way leaves it undefined.
    bool TakeOver(const SettingsRoot& tree);
    // Records the failure and throws it in throwing mode; false otherwise.
    bool Fail(const std::u16string& status);
    // True without a failure; a failure throws when throwOnError or the throw flag is set.
    bool Passes(const std::optional<std::u16string>& failure, bool throwOnError) const;
    // Runs step, turning whatever it raises into a failure; unknownFailure for anything but a std::exception.
    template <class Step>
    bool Guarded(Step&& step, const char16_t* unknownFailure);

    SettingsRoot m_settings;
    RootEvaluator m_root;  // over m_settings
    bool m_throwOnError;
    bool m_undefined = false;  // set while m_settings holds a part-way copy
    std::u16string m_status = u"The operation completed successfully";
};
