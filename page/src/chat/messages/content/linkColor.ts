/** Links are accent-coloured text: the theme's text-weight accent, never `--accentColor`, which is
 *  the colour of text drawn on an accent background (the page background in the dark theme). */
export const LINK_COLOR = "var(--blue11, #9aa2f7)";
