// QR codes the other device scans: error correction M, a one-module margin, 320 pixels wide
// (shown at 240 so that they stay sharp). The encoder loads with the first code.
export const qrDataUrl = async (text: string): Promise<string> => {
  const { default: QRCode } = await import("qrcode");
  return QRCode.toDataURL(text, { errorCorrectionLevel: "M", margin: 1, width: 320 });
};
