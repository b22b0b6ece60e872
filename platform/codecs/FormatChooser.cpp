/*
 * Builds and runs the dialog behind ChooseFormat. FormatsOnOffer gathers the formats of every
 * enabled driver into groups by tag. StartIndex finds where to begin within a group.
 * FormatChooserDialog owns the groups and shows two combo boxes: the tags, and the formats of the
 * current tag. ChooseFormat checks the caller's buffer, runs the dialog modally and copies the
 * chosen record over the buffer only on acceptance.
 */
#include "platform/codecs/FormatChooser.h"

#include "platform/codecs/WaveFormatRecord.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace platform::codecs {

namespace {

// One tag with its display name and the formats every driver gave for it. A group is only created
// together with its first format, so it is never empty.
struct TagFormats {
    std::uint16_t tag = 0;
    QString name;
    std::vector<FormatEntry> formats;
};

// The formats on offer, grouped by tag in the order the drivers give them.
std::vector<TagFormats> FormatsOnOffer(FormatRestriction restriction)
{
    std::vector<TagFormats> groups;
    for (const DriverId driver : EnabledDrivers()) {
        std::vector<FormatEntry> formats;
        // A driver whose enumeration fails is skipped, and its formats are simply absent.
        if (EnumerateFormats(driver, restriction, formats) != mmresult::NoError)
            continue;
        for (FormatEntry& entry : formats) {
            // The tag is the record's first two bytes, read little-endian.
            const std::uint16_t tag = ReadLe16(entry.record.data());
            // The linear search keeps groups in first-seen order, and a tag met again from a later
            // driver joins its existing group.
            auto group = std::find_if(groups.begin(), groups.end(),
                                      [tag](const TagFormats& g) { return g.tag == tag; });
            if (group == groups.end()) {
                std::string name;
                // The lookup's result is ignored; an empty name makes the dialog show the tag's
                // number instead.
                GetFormatTagName(tag, name);
                groups.push_back({tag, QString::fromStdString(name), {}});
                // push_back may invalidate the old iterator, so the new group is taken again from
                // the end.
                group = groups.end() - 1;
            }
            group->formats.push_back(std::move(entry));
        }
    }
    return groups;
}

// The entry the dialog starts at within a tag: the same record, or else the same rate, channels
// and sample size, or else the first.
int StartIndex(const TagFormats& group, const std::optional<WaveFormat>& start)
{
    if (!start)
        return 0;
    // An exact byte match is tried first. The start is compared in its written form, which may be
    // a 0xFFFE record again.
    const std::vector<std::uint8_t> bytes = start->Bytes();
    for (std::size_t i = 0; i < group.formats.size(); ++i)
        if (group.formats[i].record == bytes)
            return static_cast<int>(i);
    // The fallback compares channels, rate, sample size and data rate but not the tag, since the
    // group already fixes the tag.
    for (std::size_t i = 0; i < group.formats.size(); ++i) {
        const WaveFormat candidate = *WaveFormat::Parse(group.formats[i].record);
        if (candidate.channels == start->channels && candidate.samplesPerSec == start->samplesPerSec
            && candidate.bitsPerSample == start->bitsPerSample
            && candidate.avgBytesPerSec == start->avgBytesPerSec)
            return static_cast<int>(i);
    }
    return 0;
}

class FormatChooserDialog : public QDialog {
public:
    FormatChooserDialog(const QString& title, std::vector<TagFormats> groups,
                        const std::optional<WaveFormat>& start, QWidget* parent)
        : QDialog(parent),
          groups_(std::move(groups))
    {
        setWindowTitle(title);
        setModal(true);
        tags_->setObjectName("formatTags");
        formats_->setObjectName("formats");
        for (const TagFormats& group : groups_)
            tags_->addItem(group.name.isEmpty() ? QString::number(group.tag) : group.name);

        auto* const fields = new QFormLayout;
        fields->addRow(tr("&Format:"), tags_);
        fields->addRow(tr("&Attributes:"), formats_);
        auto* const buttons =
            new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        auto* const layout = new QVBoxLayout(this);
        layout->addLayout(fields);
        layout->addWidget(buttons);

        // The start group is the one with the start format's tag; with no start format or no
        // match, the first tag is used.
        const auto startGroup =
            std::find_if(groups_.begin(), groups_.end(),
                         [&](const TagFormats& g) { return start && g.tag == start->tag; });
        const int tag = startGroup == groups_.end() ? 0 : int(startGroup - groups_.begin());
        tags_->setCurrentIndex(tag);
        // The list is filled explicitly because the tag signal is only connected afterwards.
        // Setting the initial tag therefore does not trigger ShowFormats.
        ShowFormats(tag);
        formats_->setCurrentIndex(StartIndex(groups_[tag], start));
        connect(tags_, &QComboBox::currentIndexChanged, this,
                [this](int index) { ShowFormats(index); });
        formats_->setMinimumContentsLength(32);
    }

    const std::vector<std::uint8_t>& Chosen() const
    {
        // Both indexes are valid: every group has at least one format, and ShowFormats selects
        // entry 0 after each tag change.
        return groups_[tags_->currentIndex()].formats[formats_->currentIndex()].record;
    }

private:
    void ShowFormats(int tag)
    {
        formats_->clear();
        for (const FormatEntry& entry : groups_[tag].formats)
            formats_->addItem(QString::fromStdString(entry.text));
        formats_->setCurrentIndex(0);
    }

    std::vector<TagFormats> groups_;
    // Owned by the dialog through the Qt parent, so they are deleted with it.
    QComboBox* const tags_ = new QComboBox(this);
    QComboBox* const formats_ = new QComboBox(this);
};

}  // namespace

Result ChooseFormat(const QString& title, std::span<std::uint8_t> format,
                    FormatRestriction restriction, QWidget* parent)
{
    // The 18-byte header must fit before the buffer is parsed as the start format.
    if (format.size() < WaveFormat::HeaderSize)
        return mmresult::InvalidParam;
    std::vector<TagFormats> groups = FormatsOnOffer(restriction);
    if (groups.empty())
        return mmresult::NoDriver;
    // When Parse yields nothing, for example because cbSize overruns the buffer, the dialog starts
    // at the first tag.
    FormatChooserDialog dialog(title, std::move(groups), WaveFormat::Parse(format), parent);
    if (dialog.exec() != QDialog::Accepted)
        return mmresult::AcmCancelled;
    const std::vector<std::uint8_t>& chosen = dialog.Chosen();
    // The size check is made only after the user chooses. A longer record returns InvalidParam and
    // leaves `format` untouched.
    if (chosen.size() > format.size())
        return mmresult::InvalidParam;
    std::copy(chosen.begin(), chosen.end(), format.begin());
    return mmresult::NoError;
}

}  // namespace platform::codecs
