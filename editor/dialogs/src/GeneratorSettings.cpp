/*
 * Builds the generator property sheet from four pages, added in the order General, Extended,
 * Rates/Limits and Weightings. All four hold a pointer to the one m_Data, so what one page writes
 * on leaving is what the next page reads when it is shown.
 */
#include <dialogs/GeneratorExtendedPage.h>
#include <dialogs/GeneratorGeneralPage.h>
#include <dialogs/GeneratorRatesNLimitsPage.h>
#include <dialogs/GeneratorSettings.h>
#include <dialogs/GeneratorWeightingsPage.h>

namespace dialogs {

CGeneratorSettings::CGeneratorSettings(QWidget* parent) : CItemSheet(parent, "Generator Properties") {
    setObjectName("GeneratorSettings");
    m_pGeneral = new CGeneratorGeneralPage(&m_Data);
    m_pExtended = new CGeneratorExtendedPage(&m_Data);
    m_pRates = new CGeneratorRatesNLimitsPage(&m_Data);
    m_pWeightings = new CGeneratorWeightingsPage(&m_Data);
    AddPage(m_pGeneral);
    AddPage(m_pExtended);
    AddPage(m_pRates);
    AddPage(m_pWeightings);
}

} // namespace dialogs
