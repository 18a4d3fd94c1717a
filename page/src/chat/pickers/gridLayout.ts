// The emoji grid's rows: a header row per section and rows of cells, with their offsets, so
// only the rows near the view are drawn.

export const CELL_PX = 36;
export const HEADER_PX = 28;
export const GRID_PADDING_PX = 16;
export const OVERSCAN_PX = 240;

export interface GridSection<T> {
  id: string;
  label: string | null;
  cells: readonly T[];
}

export type GridRow<T> =
  | { kind: "header"; sectionId: string; label: string; top: number }
  | { kind: "cells"; sectionId: string; cells: readonly T[]; top: number };

export const columnsFor = (width: number) => Math.max(1, Math.floor((width - GRID_PADDING_PX) / CELL_PX));

export function layoutRows<T>(sections: readonly GridSection<T>[], columns: number) {
  const rows: GridRow<T>[] = [];
  const sectionTops: Record<string, number> = {};
  let top = 0;
  for (const section of sections) {
    sectionTops[section.id] = top;
    if (section.label !== null) {
      rows.push({ kind: "header", sectionId: section.id, label: section.label, top });
      top += HEADER_PX;
    }
    for (let i = 0; i < section.cells.length; i += columns) {
      rows.push({ kind: "cells", sectionId: section.id, cells: section.cells.slice(i, i + columns), top });
      top += CELL_PX;
    }
  }
  return { rows, sectionTops, height: top + 8 };
}

const rowHeight = (row: GridRow<unknown>) => (row.kind === "header" ? HEADER_PX : CELL_PX);

/** The rows within 240 pixels of the visible part. */
export function rowsNearView<T>(rows: readonly GridRow<T>[], scrollTop: number, viewHeight: number): GridRow<T>[] {
  const from = scrollTop - OVERSCAN_PX;
  const to = scrollTop + viewHeight + OVERSCAN_PX;
  return rows.filter((row) => row.top + rowHeight(row) > from && row.top < to);
}

/** The section at the top of the view (4 pixels down). */
export function activeSection(sectionTops: Readonly<Record<string, number>>, scrollTop: number): string | null {
  let active: string | null = null;
  for (const [id, top] of Object.entries(sectionTops)) if (top <= scrollTop + 4) active = id;
  return active;
}
