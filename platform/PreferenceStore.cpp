/*
 * Keeps text preferences in an INI file through one QSettings object that the store owns for its
 * whole life. Every write is flushed to disk at once, and a flush that fails throws. Reads report
 * absent names as empty text.
 */
#include "platform/PreferenceStore.h"

#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <stdexcept>

PreferenceStore::PreferenceStore(const QString& title, const QString& filePath) {
    // An empty filePath gives the file <configuration folder>/<title>.ini.
    const QString file =
        !filePath.isEmpty()
            ? filePath
            : QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/" + title + ".ini";
    settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
}

// Defined here, where QSettings is a complete type, because the header only forward-declares it
// for the unique_ptr.
PreferenceStore::~PreferenceStore() = default;

QString PreferenceStore::ReadString(const QString& name) const {
    const QVariant value = settings->value(name);
    // A hand-edited value with commas reads back as a list; it is still the text that was written.
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(", ");
    // An absent name yields an invalid QVariant, whose text is "".
    return value.toString();
}

void PreferenceStore::WriteString(const QString& name, const QString& value) {
    settings->setValue(name, value);
    settings->sync();
    // sync() sets the status of the flush it just did, and an error there becomes
    // std::runtime_error.
    if (settings->status() != QSettings::NoError)
        throw std::runtime_error("cannot write the preference file " + settings->fileName().toStdString());
}

bool PreferenceStore::Contains(const QString& name) const {
    return settings->contains(name);
}

QString PreferenceStore::FileName() const {
    return settings->fileName();
}
