#pragma once
// The user-settings store: QSettings (organisation and application "Kalvor") under an
// in-memory layer of registered defaults. A value the user stored wins; registering
// defaults writes nothing, so an untouched store stays empty on disk.
//
// Readers ask for the type they need: booleans are read as integers (1 on, 0 off; a
// stored "true" or "false" reads 1 or 0), numbers are parsed in the C locale. Every
// write emits `changed` with its key, so windows that show a setting can follow it.

#include <QObject>
#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace platform {

class SettingsStore : public QObject {
    Q_OBJECT
  public:
    // The application's store (QSettings of organisation and application "Kalvor").
    SettingsStore();
    // Over the given settings (tests pass an INI file in a temporary directory).
    explicit SettingsStore(std::unique_ptr<QSettings> settings);
    ~SettingsStore() override;

    // Adds to the registered defaults, in memory only.
    void registerDefaults(const QVariantMap& defaults);
    const QVariantMap& registeredDefaults() const { return defaults_; }

    // The stored value, else the registered default, else an invalid variant.
    QVariant value(const QString& key) const;
    bool isStored(const QString& key) const;
    long long integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    QString stringForKey(const QString& key) const;
    // A missing or non-list value reads as an empty list.
    QStringList stringListForKey(const QString& key) const;

    // Calls `onChange` after every write of `key`, for as long as `context` lives.
    QMetaObject::Connection onKeyChanged(const QString& key, const QObject* context,
                                         std::function<void()> onChange);

    // Each write goes to disk at once, so a store that cannot be written is found out
    // while the user can still be told.
    void setValue(const QString& key, const QVariant& value);
    void removeValue(const QString& key);
    void sync();
    // Called with the settings file's name the first time a write fails (an unwritable
    // home directory, a full disk); the values live on in memory until quit.
    void setWriteFailureReport(std::function<void(const QString& fileName)> report);

    QSettings& settings() { return *settings_; }

  signals:
    void changed(const QString& key);

  private:
    void writeThrough();

    std::unique_ptr<QSettings> settings_;
    QVariantMap defaults_;
    std::function<void(const QString&)> writeFailureReport_;
    bool writeFailureReported_ = false;
};

// Reads a settings value as an integer the way the store does (bools and "true" as 1).
long long settingAsInteger(const QVariant& value);

}  // namespace platform
