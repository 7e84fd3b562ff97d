// The user-settings store (see settings_store.hpp).
#include "platform/gui/settings_store.hpp"

#include <cmath>

#include "platform/gui/bootstrap.hpp"

namespace platform {

// Reads and writes user settings through QSettings, with defaults held in memory behind it. The
// typed readers all go through value(), which picks the stored value or the default, and then
// convert what they get. Writers change QSettings, sync it to disk in writeThrough and only then
// emit changed, which onKeyChanged filters by key.
SettingsStore::SettingsStore()
    : SettingsStore(std::make_unique<QSettings>(QString::fromLatin1(kOrganizationName),
                                                QString::fromLatin1(kApplicationName))) {}

SettingsStore::SettingsStore(std::unique_ptr<QSettings> settings) : settings_(std::move(settings)) {}

// Syncs directly and not through writeThrough, so the failure report is not called during
// destruction.
SettingsStore::~SettingsStore() { settings_->sync(); }

void SettingsStore::registerDefaults(const QVariantMap& defaults) {
    // A key registered twice takes the later default; other keys stay as they were.
    for (auto it = defaults.begin(); it != defaults.end(); ++it) defaults_.insert(it.key(), it.value());
}

QVariant SettingsStore::value(const QString& key) const {
    // The test is for presence, so a stored empty string or 0 still wins over the default.
    if (settings_->contains(key)) return settings_->value(key);
    return defaults_.value(key);
}

bool SettingsStore::isStored(const QString& key) const { return settings_->contains(key); }

long long settingAsInteger(const QVariant& value) {
    if (!value.isValid()) return 0;
    if (value.typeId() == QMetaType::Bool) return value.toBool() ? 1 : 0;
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
            text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
            return 1;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
            text.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0)
            return 0;
        bool ok = false;
        // Whole numbers are tried first because a double would round large ones: 9007199254740993
        // would come back as 9007199254740992.
        const long long whole = text.toLongLong(&ok);  // C locale, whatever the user's
        if (ok) return whole;
        // Text such as "2.7" fails as a whole number and is cut towards zero here, giving 2.
        const double number = text.toDouble(&ok);
        return ok && std::isfinite(number) ? static_cast<long long>(number) : 0;
    }
    bool ok = false;
    const long long whole = value.toLongLong(&ok);
    return ok ? whole : 0;
}

long long SettingsStore::integerForKey(const QString& key) const { return settingAsInteger(value(key)); }

double SettingsStore::doubleForKey(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? 1 : 0;
    bool ok = false;
    // Text is trimmed first, so " 0.5 " reads 0.5; text that is no number, and inf or nan, reads
    // 0.
    const double number =
        v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
    return ok && std::isfinite(number) ? number : 0;
}

QString SettingsStore::stringForKey(const QString& key) const {
    const QVariant v = value(key);
    return v.canConvert<QString>() ? v.toString() : QString();
}

QStringList SettingsStore::stringListForKey(const QString& key) const {
    const QVariant v = value(key);
    if (!v.isValid()) return {};
    if (v.typeId() == QMetaType::QStringList || v.typeId() == QMetaType::QVariantList)
        return v.toStringList();
    // QSettings returns a one-entry list as a plain string.
    if (v.typeId() == QMetaType::QString)
        return v.toString().isEmpty() ? QStringList{} : QStringList{v.toString()};
    return {};
}

QMetaObject::Connection SettingsStore::onKeyChanged(const QString& key, const QObject* context,
                                                    std::function<void()> onChange) {
    return connect(this, &SettingsStore::changed, context,
                   [key, onChange = std::move(onChange)](const QString& changed) {
                       if (changed == key && onChange) onChange();
                   });
}

void SettingsStore::setValue(const QString& key, const QVariant& value) {
    settings_->setValue(key, value);
    writeThrough();
    // Emitted even if the value is unchanged or the sync failed; a listener that sets the same key
    // unconditionally would recurse.
    emit changed(key);
}

void SettingsStore::removeValue(const QString& key) {
    settings_->remove(key);
    writeThrough();
    // Listeners that read the key now get the registered default, if there is one.
    emit changed(key);
}

void SettingsStore::sync() { writeThrough(); }

void SettingsStore::setWriteFailureReport(std::function<void(const QString& fileName)> report) {
    writeFailureReport_ = std::move(report);
}

void SettingsStore::writeThrough() {
    settings_->sync();
    // Without a callback the flag stays unset, so one installed later still hears of the next
    // failure.
    if (settings_->status() == QSettings::NoError || writeFailureReported_ || !writeFailureReport_) return;
    // Set before the call, so a report that itself writes a setting cannot trigger a second
    // report.
    writeFailureReported_ = true;
    writeFailureReport_(settings_->fileName());
}

}  // namespace platform
