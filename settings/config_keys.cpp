/*
 * Carries out a list of prepared setting changes inside one BeginUpdate and EndUpdate pair, in
 * list order, so the later of two entries for the same key wins.
 */
#include "settings/config_keys.h"

namespace veltra {

void ApplyIniWrites(TIniFile &ini, const std::vector<TIniWrite> &writes)
{
    ini.BeginUpdate();
    try {
        for (const TIniWrite &w : writes) {
            switch (w.Kind) {
            case TIniWrite::TKind::Integer:
                ini.WriteInteger(w.Section, w.Key, w.Integer);
                break;
            case TIniWrite::TKind::Bool:
                ini.WriteBool(w.Section, w.Key, w.Integer != 0);
                break;
            case TIniWrite::TKind::String:
                ini.WriteString(w.Section, w.Key, w.Text);
                break;
            case TIniWrite::TKind::Date:
                ini.WriteDate(w.Section, w.Key, w.Date);
                break;
            case TIniWrite::TKind::Delete:
                if (ini.ValueExists(w.Section, w.Key))
                    ini.DeleteKey(w.Section, w.Key);
                break;
            }
        }
    } catch (...) {
        // Ends the update on failure too, so ini is not left in the middle of one; the caller
        // still gets the exception.
        ini.EndUpdate();
        throw;
    }
    ini.EndUpdate();
}

} // namespace veltra
