// Files chosen in the composer, held by attachment id until they are uploaded. A reload of the
// page loses them; an entry that still needs one then fails for good.
const files = new Map<string, Blob>();

export const holdFile = (id: string, file: Blob) => void files.set(id, file);
export const heldFile = (id: string): Blob | undefined => files.get(id);
export const dropFile = (id: string) => void files.delete(id);
export const clearHeldFiles = () => files.clear();
