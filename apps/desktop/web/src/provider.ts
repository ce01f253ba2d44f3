// Facts about the program's provider that the page's texts name.

/** The legal name of the company that provides the program. */
export const providerLegalName = 'Talmora S.A.S.';

/** The national open-data portal that publishes the medicine and procedure lists. */
export const openDataPortal = 'https://www.datos.gov.co';
