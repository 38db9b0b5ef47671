#pragma once
// Per-user preference values, all text, in an INI file named after the program's title in the
// user's configuration folder.

#include <QString>

#include <memory>

class QSettings;

class PreferenceStore {
public:
    // filePath overrides the file in the configuration folder (tests).
    explicit PreferenceStore(const QString& title, const QString& filePath = QString());
    ~PreferenceStore();

    // "" when absent.
    QString ReadString(const QString& name) const;
    // Throws std::runtime_error when the file cannot be written.
    void WriteString(const QString& name, const QString& value);
    bool Contains(const QString& name) const;
    QString FileName() const;

private:
    std::unique_ptr<QSettings> settings;
};
