// A GIF as the picker finds it, a message carries it and the identity keeps its favourites.
export interface GifResult {
  id: string;
  gifUrl: string;
  gifFullUrl?: string;
  gifWidth?: number;
  gifHeight?: number;
  altText?: string;
}
