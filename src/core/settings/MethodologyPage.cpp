/*
 * Builds the methodology page's content from the text catalog. sections() is the single list of
 * rows, and availableTopics() and resolve() are derived from it, so adding or removing a row here
 * changes which topics a link can land on. limits() assembles the caveats separately, with one
 * extra entry that depends on the measurement source.
 */
#include "core/settings/MethodologyPage.h"

#include "core/text/Strings.h"

namespace vantorel {

// Nothing is cached here: each call asks the catalog for every title and body again.
std::vector<MethodologySection> MethodologyPage::sections() {
    using T = MethodologyTopic;
    // Each row is topic, icon, title, body in MethodologySection's field order, and the order of
    // the rows is the order on the page.
    return {
        {T::short_, "text.aligncenter", Strings::methodShortTitle(), Strings::methodShortBody()},
        {T::watts, "bolt.fill", Strings::methodWattsTitle(), Strings::methodWattsBody()},
        {T::chip, "cpu", Strings::methodChipTitle(), Strings::methodChipBody()},
        {T::sum, "sum", Strings::methodSumTitle(), Strings::methodSumBody()},
        {T::impact, "questionmark.circle", Strings::methodImpactTitle(), Strings::methodImpactBody()},
        {T::system, "macwindow", Strings::methodSystemTitle(), Strings::methodSystemBody()},
        {T::changes, "waveform.path.ecg", Strings::methodChangesTitle(), Strings::methodChangesBody()},
        {T::minutes, "clock.arrow.circlepath", Strings::methodMinutesTitle(), Strings::methodMinutesBody()},
        {T::delay, "hourglass", Strings::methodDelayTitle(), Strings::methodDelayBody()},
        {T::video, "film", Strings::methodVideoTitle(), Strings::methodVideoBody()},
        {T::health, "heart.text.square", Strings::methodHealthTitle(), Strings::methodHealthBody()},
        {T::sent, "paperplane", Strings::methodSentTitle(), Strings::methodSentBody()},
        {T::privacy, "lock.shield", Strings::methodPrivacyTitle(), Strings::methodPrivacyBody()},
    };
}

// Builds the full section list, texts included, only to collect the topics; the set keeps one
// entry even if a topic were listed twice.
std::set<MethodologyTopic> MethodologyPage::availableTopics() {
    std::set<MethodologyTopic> topics;
    for (const auto& s : sections()) topics.insert(s.topic);
    return topics;
}

// For example, resolve(MethodologyTopic::video) returns video while its row exists; if that row
// were removed from sections(), the result would fall back to short_.
MethodologyTopic MethodologyPage::resolve(MethodologyTopic topic) {
    return availableTopics().contains(topic) ? topic : MethodologyTopic::short_;
}

// The nine general limits always come first, in catalog order.
std::vector<std::string> MethodologyPage::limits(bool socCountersMeasured) {
    std::vector<std::string> out{Strings::methodLimit1(), Strings::methodLimit2(), Strings::methodLimit3(),
                                 Strings::methodLimit4(), Strings::methodLimit5(), Strings::methodLimit6(),
                                 Strings::methodLimit7(), Strings::methodLimit8(), Strings::methodLimit9()};
    // Appended last, so with socCountersMeasured false the list has ten entries, and with it true
    // it has nine.
    if (!socCountersMeasured) out.push_back(Strings::methodLimitSocCounters());
    return out;
}

} // namespace vantorel
